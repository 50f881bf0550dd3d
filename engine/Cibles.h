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

// The level of preset TYPE at each of `nombre` positions.
template <int TYPE>
inline void niveauxPreset (const float* x, float* v, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    if constexpr (niveauEnSimd<TYPE>)
        for (; i + 4 <= nombre; i += 4)
            _mm_storeu_ps (v + i, niveauxSimd<TYPE> (_mm_loadu_ps (x + i)));
#endif

    for (; i < nombre; ++i)
        v[i] = courbeDe<TYPE> (x[i]);
}

// Levels into targets, in place: 1 - depth * (1 - level); 1 where the position is
// HORS_CREUX when `HORS` (the side-chain's dips end; tempo cycles do not).
template <bool HORS>
inline void ciblesDepuisNiveaux (float* v, const float* positions, float profondeur, int nombre) noexcept
{
    int i = 0;

#if ONDARA_SSE2
    const __m128 un = _mm_set1_ps (1.0f);
    const __m128 p = _mm_set1_ps (profondeur);

    for (; i + 4 <= nombre; i += 4)
    {
        __m128 cible = _mm_sub_ps (un, _mm_mul_ps (p, _mm_sub_ps (un, _mm_loadu_ps (v + i))));

        if constexpr (HORS)
        {
            const __m128 hors = _mm_cmpgt_ps (_mm_loadu_ps (positions + i), un);
            cible = _mm_or_ps (_mm_and_ps (hors, un), _mm_andnot_ps (hors, cible));
        }

        _mm_storeu_ps (v + i, cible);
    }
#endif

    for (; i < nombre; ++i)
    {
        const float cible = 1.0f - profondeur * (1.0f - v[i]);
        v[i] = HORS && positions[i] > 1.0f ? 1.0f : cible;
    }
}

} // namespace ondara
