#pragma once

// Which vector instructions the engine's SIMD steps use: SSE2, the baseline of
// x86-64, or none (the plain scalar code beside each step, for other architectures
// and for the test that checks both give the same bits).

#if (defined(__SSE2__) || defined(_M_X64)) && ! defined(ONDARA_SCALAIRE)
#include <emmintrin.h>
#define ONDARA_SSE2 1
#else
#define ONDARA_SSE2 0
#endif
