#pragma once

// The gains of a run: smoothed from their targets, their minimum for the display,
// and applied to one channel.

#include "Simd.h"

#include <algorithm>

namespace ondara
{

// The one-pole smoothing of a run of targets into gains, sample after sample (each
// gain depends on the last); returns the last gain. Four per turn, to spare the
// loop's own instructions.
inline float lisser (const float* cibles, float* gains, int nombre, float gain, float coef) noexcept
{
    const float* const finQuatre = cibles + (nombre - nombre % 4);
    const float* const fin = cibles + nombre;

    for (; cibles != finQuatre; cibles += 4, gains += 4)
    {
        gain += (cibles[0] - gain) * coef;
        gains[0] = gain;
        gain += (cibles[1] - gain) * coef;
        gains[1] = gain;
        gain += (cibles[2] - gain) * coef;
        gains[2] = gain;
        gain += (cibles[3] - gain) * coef;
        gains[3] = gain;
    }

    for (; cibles != fin; ++cibles, ++gains)
    {
        gain += (cibles[0] - gain) * coef;
        gains[0] = gain;
    }

    return gain;
}

// The smallest of `depart` and the gains, as std::min over them in turn: a NaN gain
// is passed over (min_ps (a, b) is a < b ? a : b, b on NaN).
inline float minimum (const float* gains, int nombre, float depart) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    __m128 m = _mm_set1_ps (depart);

    for (; i + 4 <= nombre; i += 4)
        m = _mm_min_ps (_mm_loadu_ps (gains + i), m);

    float quatre[4];
    _mm_storeu_ps (quatre, m);

    for (const float q : quatre)
        depart = std::min (depart, q);
#endif

    for (; i < nombre; ++i)
        depart = std::min (depart, gains[i]);

    return depart;
}

// Samples whose gain is 1 or more (or NaN) are left as they are, not multiplied: an
// idle effect is bit-transparent.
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
