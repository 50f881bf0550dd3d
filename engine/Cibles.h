#pragma once

// The gain targets of a run of samples: the preset shape's level at each position,
// then the target that level gives at the chosen depth. Four samples at a time
// where the shape allows it; each lane does the scalar arithmetic of `courbeDe`, in
// the same order, so the results are the same bits.

#include "../shapes/FormePerso.h"
#include "Simd.h"

namespace ondara
{

// A position past the end of the dip: no dip on that sample.
constexpr float HORS_CREUX = 2.0f;

// Positions of a run of samples from a phase that stays below the end of its cycle:
// each sample's phase as a float, the phase advanced by `increment` after each. The
// additions stay one after the other, in double; only the conversions go by four.
inline void avancer (float* positions, int nombre, double& phase, double increment) noexcept
{
    int i = 0;
    double p = phase;

#if ONDARA_SSE2
    for (; i + 4 <= nombre; i += 4)
    {
        const double p0 = p, p1 = p0 + increment, p2 = p1 + increment, p3 = p2 + increment;
        p = p3 + increment;
        const __m128 bas = _mm_cvtpd_ps (_mm_set_pd (p1, p0));
        const __m128 haut = _mm_cvtpd_ps (_mm_set_pd (p3, p2));
        _mm_storeu_ps (positions + i, _mm_movelh_ps (bas, haut));
    }
#endif

    for (; i < nombre; ++i)
    {
        positions[i] = (float) p;
        p += increment;
    }

    phase = p;
}

// The same additions without the positions, for a phase that only moves on: four
// to a statement, still one after the other (left to right, as the language adds).
inline void avancerPhase (int nombre, double& phase, double increment) noexcept
{
    double p = phase;
    int i = 0;

    for (; i + 4 <= nombre; i += 4)
        p = p + increment + increment + increment + increment;

    for (; i < nombre; ++i)
        p += increment;

    phase = p;
}

#if ONDARA_SSE2
// Whether `niveauxSimd<TYPE>` exists: the two power curves stay scalar.
template <int TYPE>
constexpr bool niveauEnSimd = TYPE != 1 && TYPE != 2;

// courbeDe<TYPE> on four positions.
template <int TYPE>
inline __m128 niveauxSimd (__m128 x) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 un = _mm_set1_ps (1.0f);

    // bornerCourbe (x, 0, 1): max and min return their second operand on NaN.
    x = _mm_min_ps (_mm_max_ps (x, zero), un);

    if constexpr (TYPE == 3)
    {
        const __m128 t = _mm_min_ps (_mm_max_ps (_mm_div_ps (x, _mm_set1_ps (0.85f)), zero), un);
        return _mm_mul_ps (_mm_mul_ps (t, t),
                           _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), t)));
    }
    else if constexpr (TYPE == 4)
    {
        return x;
    }
    else if constexpr (TYPE == 5)
    {
        return _mm_andnot_ps (_mm_cmplt_ps (x, _mm_set1_ps (0.5f)), un);
    }
    else
    {
        const __m128 u =
            _mm_sub_ps (un, _mm_div_ps (_mm_sub_ps (x, _mm_set1_ps (0.03f)), _mm_set1_ps (0.72f)));
        const __m128 milieu = _mm_sub_ps (un, _mm_mul_ps (u, u));
        const __m128 bas = _mm_cmple_ps (x, _mm_set1_ps (0.03f));
        const __m128 haut = _mm_cmpge_ps (x, _mm_set1_ps (0.75f));
        const __m128 sansBas = _mm_andnot_ps (bas, milieu);
        return _mm_or_ps (_mm_and_ps (haut, un), _mm_andnot_ps (haut, sansBas));
    }
}
#endif

// The target of one sample from its shape level: 1 - depth * (1 - level); 1 where
// the position is HORS_CREUX when `HORS` (the side-chain's dips end; tempo cycles
// do not).
template <bool HORS>
inline float cibleDe (float position, float niveau, float profondeur) noexcept
{
    const float cible = 1.0f - profondeur * (1.0f - niveau);
    return HORS && position > 1.0f ? 1.0f : cible;
}

#if ONDARA_SSE2
// cibleDe on four samples.
template <bool HORS>
inline __m128 ciblesSimd (__m128 positions, __m128 niveaux, __m128 profondeur) noexcept
{
    const __m128 un = _mm_set1_ps (1.0f);
    const __m128 cible = _mm_sub_ps (un, _mm_mul_ps (profondeur, _mm_sub_ps (un, niveaux)));

    if constexpr (HORS)
    {
        const __m128 hors = _mm_cmpgt_ps (positions, un);
        return _mm_or_ps (_mm_and_ps (hors, un), _mm_andnot_ps (hors, cible));
    }
    else
    {
        return cible;
    }
}
#endif

// Levels into targets, in place, for a shape whose levels were worked out one by one.
template <bool HORS>
inline void ciblesDepuisNiveaux (float* v, const float* positions, float profondeur, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    const __m128 p = _mm_set1_ps (profondeur);

    for (; i + 4 <= nombre; i += 4)
        _mm_storeu_ps (v + i, ciblesSimd<HORS> (_mm_loadu_ps (positions + i), _mm_loadu_ps (v + i), p));
#endif

    for (; i < nombre; ++i)
        v[i] = cibleDe<HORS> (positions[i], v[i], profondeur);
}

// The target of each of `nombre` positions for preset TYPE: level and target in one
// pass where the shape goes by four, levels then targets otherwise.
template <int TYPE, bool HORS>
inline void ciblesPreset (const float* x, float* cibles, int nombre, float profondeur) noexcept
{
#if ONDARA_SSE2
    if constexpr (niveauEnSimd<TYPE>)
    {
        const __m128 p = _mm_set1_ps (profondeur);
        int i = 0;

        for (; i + 4 <= nombre; i += 4)
        {
            const __m128 positions = _mm_loadu_ps (x + i);
            _mm_storeu_ps (cibles + i, ciblesSimd<HORS> (positions, niveauxSimd<TYPE> (positions), p));
        }

        for (; i < nombre; ++i)
            cibles[i] = cibleDe<HORS> (x[i], courbeDe<TYPE> (x[i]), profondeur);

        return;
    }
#endif

    for (int i = 0; i < nombre; ++i)
        cibles[i] = courbeDe<TYPE> (x[i]);

    ciblesDepuisNiveaux<HORS> (cibles, x, profondeur, nombre);
}

} // namespace ondara
