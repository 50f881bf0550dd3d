#pragma once

// Two filter sections run side by side in one SIMD register (two doubles): the
// detector runs its low-pass and high-pass on the same side-chain sample together,
// and the band split runs the low-pass and high-pass of each crossover stage
// together. Each lane does exactly the arithmetic of Biquad::traiter, in the same
// order, so the results are bit-identical to two separate sections.

#include "Biquad.h"
#include "EnLigne.h"
#include "Simd.h"

namespace ondara
{

class PaireBiquad
{
public:
    // Coefficients of each lane from a designed section; the state is left alone.
    void regler (const Biquad& voie0, const Biquad& voie1) noexcept
    {
        coefs[0] = { voie0.b0, voie1.b0 };
        coefs[1] = { voie0.b1, voie1.b1 };
        coefs[2] = { voie0.b2, voie1.b2 };
        coefs[3] = { voie0.a1, voie1.a1 };
        coefs[4] = { voie0.a2, voie1.a2 };
    }

    // The pair's state held in locals (registers, where the compiler can) over a run of
    // samples, written back by `rendre`.
    class Locale
    {
    public:
        explicit Locale (PaireBiquad& p) noexcept : paire (p)
        {
#if ONDARA_SSE2
            e1 = _mm_load_pd (p.s1.v);
            e2 = _mm_load_pd (p.s2.v);
#else
            for (int k = 0; k < 2; ++k)
            {
                e1[k] = p.s1.v[k];
                e2[k] = p.s2.v[k];
            }
#endif
        }

        void rendre() noexcept
        {
#if ONDARA_SSE2
            _mm_store_pd (paire.s1.v, e1);
            _mm_store_pd (paire.s2.v, e2);
#else
            for (int k = 0; k < 2; ++k)
            {
                paire.s1.v[k] = e1[k];
                paire.s2.v[k] = e2[k];
            }
#endif
        }

        // The same input through both lanes, then each lane's output through the same
        // lane of `suivante`: two sections in a row on each lane.
        ONDARA_EN_LIGNE void traiterPuis (Locale& suivante, double x, double& y0, double& y1) noexcept
        {
#if ONDARA_SSE2
            ecrire (suivante.etape (etape (_mm_set1_pd (x))), y0, y1);
#else
            y0 = suivante.etape (0, etape (0, x));
            y1 = suivante.etape (1, etape (1, x));
#endif
        }

    private:
        PaireBiquad& paire;

#if ONDARA_SSE2
        __m128d e1, e2;

        ONDARA_EN_LIGNE __m128d etape (__m128d x) noexcept
        {
            return PaireBiquad::etape (paire.registres(), x, e1, e2);
        }
#else
        double e1[2], e2[2];

        ONDARA_EN_LIGNE double etape (int k, double x) noexcept
        {
            return PaireBiquad::etape (paire.coefs, k, x, e1[k], e2[k]);
        }
#endif
    };

    // A run of samples through both lanes, the state held in registers meanwhile;
    // `sortie (i, x, y0, y1)` receives each sample with the lanes' outputs.
    template <typename Sortie>
    ONDARA_EN_LIGNE void traiterSerie (const float* x, int n, Sortie&& sortie) noexcept
    {
#if ONDARA_SSE2
        const Registres c = registres();
        __m128d e1 = _mm_load_pd (s1.v);
        __m128d e2 = _mm_load_pd (s2.v);

        for (int i = 0; i < n; ++i)
        {
            double y0, y1;
            ecrire (etape (c, _mm_set1_pd ((double) x[i]), e1, e2), y0, y1);
            sortie (i, x[i], y0, y1);
        }

        _mm_store_pd (s1.v, e1);
        _mm_store_pd (s2.v, e2);
#else
        for (int i = 0; i < n; ++i)
        {
            const double entree = (double) x[i];
            sortie (i, x[i], etape (0, entree), etape (1, entree));
        }
#endif
    }

    void effacer() noexcept
    {
        s1 = {};
        s2 = {};
    }

    // Zero while every state value is finite, NaN once one is not (an infinity or a NaN
    // times zero is NaN): summed over sections, one comparison checks them all.
    double zeroSiFini() const noexcept
    {
#if ONDARA_SSE2
        const __m128d zero = _mm_setzero_pd();
        const __m128d s =
            _mm_add_pd (_mm_mul_pd (_mm_load_pd (s1.v), zero), _mm_mul_pd (_mm_load_pd (s2.v), zero));
        return _mm_cvtsd_f64 (_mm_add_sd (s, _mm_unpackhi_pd (s, s)));
#else
        return (s1.v[0] * 0.0 + s2.v[0] * 0.0) + (s1.v[1] * 0.0 + s2.v[1] * 0.0);
#endif
    }

    bool etatFini() const noexcept
    {
        return zeroSiFini() == 0.0;
    }

    // Sets the state of lane k, leaving the other lane alone.
    void reglerEtat (int k, double etat1, double etat2) noexcept
    {
        s1.v[k] = etat1;
        s2.v[k] = etat2;
    }

    // One lane as a section of its own, coefficients and state.
    Biquad voie (int k) const noexcept
    {
        Biquad b;
        b.b0 = coefs[0].v[k];
        b.b1 = coefs[1].v[k];
        b.b2 = coefs[2].v[k];
        b.a1 = coefs[3].v[k];
        b.a2 = coefs[4].v[k];
        b.s1 = s1.v[k];
        b.s2 = s2.v[k];
        return b;
    }

private:
    struct alignas (16) Deux
    {
        double v[2] = { 0.0, 0.0 };
    };

#if ONDARA_SSE2
    struct Registres
    {
        __m128d b0, b1, b2, a1, a2;
    };

    Registres registres() const noexcept
    {
        return { _mm_load_pd (coefs[0].v),
                 _mm_load_pd (coefs[1].v),
                 _mm_load_pd (coefs[2].v),
                 _mm_load_pd (coefs[3].v),
                 _mm_load_pd (coefs[4].v) };
    }

    // Biquad::traiter on both lanes at once, the state in e1 and e2.
    static ONDARA_EN_LIGNE __m128d etape (const Registres& c, __m128d x, __m128d& e1, __m128d& e2) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (c.b0, x), e1);
        e1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (c.b1, x), _mm_mul_pd (c.a1, y)), e2);
        e2 = _mm_sub_pd (_mm_mul_pd (c.b2, x), _mm_mul_pd (c.a2, y));
        return y;
    }

    // The same, with the state in memory.
    ONDARA_EN_LIGNE __m128d etape (__m128d x) noexcept
    {
        __m128d e1 = _mm_load_pd (s1.v);
        __m128d e2 = _mm_load_pd (s2.v);
        const __m128d y = etape (registres(), x, e1, e2);
        _mm_store_pd (s1.v, e1);
        _mm_store_pd (s2.v, e2);
        return y;
    }

    static ONDARA_EN_LIGNE void ecrire (__m128d y, double& y0, double& y1) noexcept
    {
        y0 = _mm_cvtsd_f64 (y);
        y1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
    }
#else
    // Biquad::traiter on lane k, the state in e1 and e2.
    static ONDARA_EN_LIGNE double etape (const Deux* c, int k, double x, double& e1, double& e2) noexcept
    {
        const double y = c[0].v[k] * x + e1;
        e1 = c[1].v[k] * x - c[3].v[k] * y + e2;
        e2 = c[2].v[k] * x - c[4].v[k] * y;
        return y;
    }

    // The same, with the state in memory.
    ONDARA_EN_LIGNE double etape (int k, double x) noexcept
    {
        return etape (coefs, k, x, s1.v[k], s2.v[k]);
    }
#endif

    Deux coefs[5];
    Deux s1, s2;
};

} // namespace ondara
