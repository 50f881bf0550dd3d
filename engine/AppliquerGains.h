#pragma once

// The gain of each sample on a run of one channel. Samples whose gain is 1 or more
// (or NaN) are left as they are, not multiplied: an idle effect is bit-transparent.

#include "Simd.h"

namespace ondara
{

inline void appliquerGains (float* x, const float* gains, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    // Four at a time: the product where the gain is below 1, the sample elsewhere.
    const __m128 un = _mm_set1_ps (1.0f);

    for (; i + 4 <= nombre; i += 4)
    {
        const __m128 echantillons = _mm_loadu_ps (x + i);
        const __m128 g = _mm_loadu_ps (gains + i);
        const __m128 baisse = _mm_cmplt_ps (g, un);
        const __m128 produit = _mm_mul_ps (echantillons, g);
        _mm_storeu_ps (x + i, _mm_or_ps (_mm_and_ps (baisse, produit), _mm_andnot_ps (baisse, echantillons)));
    }
#endif

    for (; i < nombre; ++i)
        x[i] = gains[i] < 1.0f ? x[i] * gains[i] : x[i];
}

} // namespace ondara
