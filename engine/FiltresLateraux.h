#pragma once

// The detector's side-chain filters on a stereo side-chain, both channels at once:
// the low-pass of the two channels in one SSE2 register and their high-pass in
// another. Each channel keeps its state in its own PaireBiquad (low-pass in lane 0,
// high-pass in lane 1); each lane does the arithmetic of Biquad::traiter, so the
// values are the bits of the channel-by-channel loop in Detecteur::filtrer, which
// is also what builds without SSE2 run.

#include "PaireBiquad.h"
#include "Simd.h"

#if ONDARA_SSE2

namespace ondara
{

// For each sample: `det`, the largest detector value of the two channels (the
// low-passed level in Kick mode, the plain level otherwise) and `hf`, the largest
// high-passed level; channel 0 is compared with 0 first, then channel 1 with the
// result, so a NaN never wins.
inline void filtrerDeuxCanaux (PaireBiquad& gauche,
                               PaireBiquad& droite,
                               bool kick,
                               const float* x0,
                               const float* x1,
                               int nombre,
                               float* det,
                               float* hf) noexcept
{
    const Biquad bas0 = gauche.voie (0), bas1 = droite.voie (0);
    const Biquad haut0 = gauche.voie (1), haut1 = droite.voie (1);

    // _mm_set_pd takes the upper lane first: lane 0 is the left channel.
    const auto deux = [] (double v0, double v1) { return _mm_set_pd (v1, v0); };
    const __m128d bb0 = deux (bas0.b0, bas1.b0), bb1 = deux (bas0.b1, bas1.b1), bb2 = deux (bas0.b2, bas1.b2);
    const __m128d ba1 = deux (bas0.a1, bas1.a1), ba2 = deux (bas0.a2, bas1.a2);
    const __m128d hb0 = deux (haut0.b0, haut1.b0), hb1 = deux (haut0.b1, haut1.b1),
                  hb2 = deux (haut0.b2, haut1.b2);
    const __m128d ha1 = deux (haut0.a1, haut1.a1), ha2 = deux (haut0.a2, haut1.a2);
    __m128d bs1 = deux (bas0.s1, bas1.s1), bs2 = deux (bas0.s2, bas1.s2);
    __m128d hs1 = deux (haut0.s1, haut1.s1), hs2 = deux (haut0.s2, haut1.s2);

    const __m128d sansSigne = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
    const __m128 sansSigneF = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 zero = _mm_setzero_ps();

    for (int i = 0; i < nombre; ++i)
    {
        const __m128 xf = _mm_unpacklo_ps (_mm_load_ss (x0 + i), _mm_load_ss (x1 + i));
        const __m128d x = _mm_cvtps_pd (xf);

        // Biquad::traiter on both channels of each filter.
        const __m128d yb = _mm_add_pd (_mm_mul_pd (bb0, x), bs1);
        bs1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (bb1, x), _mm_mul_pd (ba1, yb)), bs2);
        bs2 = _mm_sub_pd (_mm_mul_pd (bb2, x), _mm_mul_pd (ba2, yb));
        const __m128d yh = _mm_add_pd (_mm_mul_pd (hb0, x), hs1);
        hs1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (hb1, x), _mm_mul_pd (ha1, yh)), hs2);
        hs2 = _mm_sub_pd (_mm_mul_pd (hb2, x), _mm_mul_pd (ha2, yh));

        // |value| as a float per channel, then the two channels folded into lane 0:
        // max_ss (a, b) is a > b ? a : b, b on NaN.
        const __m128 v = kick ? _mm_cvtpd_ps (_mm_and_pd (yb, sansSigne)) : _mm_and_ps (xf, sansSigneF);
        const __m128 h = _mm_cvtpd_ps (_mm_and_pd (yh, sansSigne));
        const __m128 v1 = _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1));
        const __m128 h1 = _mm_shuffle_ps (h, h, _MM_SHUFFLE (1, 1, 1, 1));
        _mm_store_ss (det + i, _mm_max_ss (v1, _mm_max_ss (v, zero)));
        _mm_store_ss (hf + i, _mm_max_ss (h1, _mm_max_ss (h, zero)));
    }

    // Back to each channel's pair: lane k of a register is channel k.
    const auto rendre = [&] (int voie, __m128d etat1, __m128d etat2)
    {
        double e1[2], e2[2];
        _mm_storeu_pd (e1, etat1);
        _mm_storeu_pd (e2, etat2);
        gauche.reglerEtat (voie, e1[0], e2[0]);
        droite.reglerEtat (voie, e1[1], e2[1]);
    };

    rendre (0, bs1, bs2);
    rendre (1, hs1, hs2);
}

} // namespace ondara

#endif
