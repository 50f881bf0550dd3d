#pragma once

// Flushes denormal numbers to zero for as long as it lives, then puts the previous
// floating-point mode back. Decaying filter states and gains would otherwise crawl
// through denormals at a hundred times the usual cost.

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define ONDARA_DENORMAUX_MXCSR 1
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define ONDARA_DENORMAUX_FPCR 1
#endif

namespace ondara
{

class SansDenormaux
{
public:
#if defined(ONDARA_DENORMAUX_MXCSR) || defined(ONDARA_DENORMAUX_FPCR)
    static constexpr bool actif = true;
#else
    static constexpr bool actif = false;
#endif

    SansDenormaux() noexcept
    {
#if defined(ONDARA_DENORMAUX_MXCSR)
        ancien = _mm_getcsr();
        // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
        _mm_setcsr (ancien | 0x8040u);
#elif defined(ONDARA_DENORMAUX_FPCR)
        std::uint64_t fpcr = 0;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
        ancien = fpcr;
        // FZ, bit 24.
        fpcr |= (std::uint64_t) 1 << 24;
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ~SansDenormaux()
    {
#if defined(ONDARA_DENORMAUX_MXCSR)
        _mm_setcsr (ancien);
#elif defined(ONDARA_DENORMAUX_FPCR)
        const std::uint64_t fpcr = ancien;
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    SansDenormaux (const SansDenormaux&) = delete;
    SansDenormaux& operator= (const SansDenormaux&) = delete;

private:
#if defined(ONDARA_DENORMAUX_MXCSR)
    unsigned int ancien = 0;
#elif defined(ONDARA_DENORMAUX_FPCR)
    std::uint64_t ancien = 0;
#endif
};

} // namespace ondara
