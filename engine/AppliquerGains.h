#pragma once

// The gains of a run: smoothed from their targets, their minimum for the display,
// and applied to one channel, with or without its pass through the look-ahead.

#include "Simd.h"

#include <algorithm>

namespace ondara
{

// The one-pole smoothing of a run of targets into gains, sample after sample (each
// gain depends on the last); returns the last gain. `gainMin` becomes the smallest
// of itself and the gains, for the display, as std::min over them in turn: a NaN
// gain is passed over (min_ps (a, b) is a < b ? a : b, b on NaN).
inline float
lisser (const float* cibles, float* gains, int nombre, float gain, float coef, float& gainMin) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    // Four gains to a register, stored and taken into the minimum together; eight
    // per turn, to spare the loop's own instructions.
    __m128 plusPetits = _mm_set1_ps (gainMin);
    const auto quatre = [&] (int j) noexcept
    {
        const float g0 = gain += (cibles[j] - gain) * coef;
        const float g1 = gain += (cibles[j + 1] - gain) * coef;
        const float g2 = gain += (cibles[j + 2] - gain) * coef;
        const float g3 = gain += (cibles[j + 3] - gain) * coef;
        const __m128 g = _mm_set_ps (g3, g2, g1, g0);
        _mm_storeu_ps (gains + j, g);
        plusPetits = _mm_min_ps (g, plusPetits);
    };

    for (; i + 8 <= nombre; i += 8)
    {
        quatre (i);
        quatre (i + 4);
    }

    if (i + 4 <= nombre)
    {
        quatre (i);
        i += 4;
    }

    float voies[4];
    _mm_storeu_ps (voies, plusPetits);

    for (const float v : voies)
        gainMin = std::min (gainMin, v);
#endif

    for (; i < nombre; ++i)
    {
        gain += (cibles[i] - gain) * coef;
        gains[i] = gain;
        gainMin = std::min (gainMin, gain);
    }

    return gain;
}

// The gain on one sample. A sample whose gain is 1 or more (or NaN) is left as it
// is, not multiplied: an idle effect is bit-transparent.
inline float avecGain (float x, float gain) noexcept
{
    return gain < 1.0f ? x * gain : x;
}

#if ONDARA_SSE2
// avecGain on four samples: the product where the gain is below 1, the sample elsewhere.
inline __m128 avecGain (__m128 x, __m128 gains) noexcept
{
    const __m128 baisse = _mm_cmplt_ps (gains, _mm_set1_ps (1.0f));
    return _mm_or_ps (_mm_and_ps (baisse, _mm_mul_ps (x, gains)), _mm_andnot_ps (baisse, x));
}
#endif

// The gains on a run of one channel, in place (the path without look-ahead).
inline void appliquerGains (float* x, const float* gains, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    for (; i + 4 <= nombre; i += 4)
        _mm_storeu_ps (x + i, avecGain (_mm_loadu_ps (x + i), _mm_loadu_ps (gains + i)));
#endif

    for (; i < nombre; ++i)
        x[i] = avecGain (x[i], gains[i]);
}

// The look-ahead and the gains in one pass, over a piece of the delay line that does
// not wrap: each sample of `x` goes into the line, and the one it replaces comes out
// with its gain. The same bits as a swap followed by appliquerGains, with one store
// and one load less per sample.
inline void retarderAvecGains (float* x, float* ligne, const float* gains, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    for (; i + 4 <= nombre; i += 4)
    {
        const __m128 sortant = _mm_loadu_ps (ligne + i);
        _mm_storeu_ps (ligne + i, _mm_loadu_ps (x + i));
        _mm_storeu_ps (x + i, avecGain (sortant, _mm_loadu_ps (gains + i)));
    }
#endif

    for (; i < nombre; ++i)
    {
        const float sortant = ligne[i];
        ligne[i] = x[i];
        x[i] = avecGain (sortant, gains[i]);
    }
}

} // namespace ondara
