#pragma once

// Per-sample functions that must be inlined into the engine's sample loop: a call
// per sample costs more than some of them do.
#if defined(__GNUC__) || defined(__clang__)
#define ONDARA_EN_LIGNE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define ONDARA_EN_LIGNE __forceinline
#else
#define ONDARA_EN_LIGNE inline
#endif
