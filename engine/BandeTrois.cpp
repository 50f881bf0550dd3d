#include "BandeTrois.h"

#include <algorithm>
#include <cmath>

namespace ondara
{

void BandeTrois::preparer (double tauxDonne) noexcept
{
    taux = tauxDonne;

    for (auto& canal : paires)
        for (auto& paire : canal)
            paire.effacer();

    regler (150.0, 2000.0);
    basActif = false;
    hautActif = false;
}

void BandeTrois::regler (double basDonne, double hautDonne) noexcept
{
    bas = basDonne;
    haut = hautDonne;

    for (int groupe = 0; groupe < NB_GROUPES; ++groupe)
    {
        // Group 0 splits at the lower edge; group 1 splits at the upper edge and
        // group 2 gives the low band the same all-pass turn as the upper split.
        const double f = groupe == 0 ? bas : haut;
        Biquad sectionBasse, sectionHaute;
        sectionBasse.passeBas (f, taux);
        sectionHaute.passeHaut (f, taux);

        for (auto& canal : paires)
            for (int k = 0; k < 2; ++k)
                canal[2 * groupe + k].regler (sectionBasse, sectionHaute);
    }
}

bool BandeTrois::changerBloc (float bande, float basBrut, float hautBrut) noexcept
{
    const bool enBande = bande > 0.5f;
    const bool basMaintenant = enBande && basBrut > 20.5f;
    const bool hautMaintenant = enBande && hautBrut < 19900.0f;

    if (basMaintenant || hautMaintenant)
    {
        // Clamped to their ranges, a NaN edge (never engaged) reading as the end of
        // its range: stored as NaN it would never compare as moved, and its sections
        // would keep NaN coefficients. The upper edge stays at least an octave above
        // an engaged lower edge (twice the lower edge is at most 20 kHz).
        const double lo = basBrut > 20.0f ? std::min ((double) basBrut, 10000.0) : 20.0;
        const double plancher = basMaintenant ? 2.0 * lo : 40.0;
        const double hi = hautBrut < 20000.0f ? std::max ((double) hautBrut, plancher) : 20000.0;

        if (std::abs (lo - bas) > 0.01 || std::abs (hi - haut) > 0.01)
            regler (lo, hi);

        // Sections coming back into use forget whatever they held when they left.
        if (basMaintenant && ! basActif)
        {
            effacerGroupe (0);

            if (hautMaintenant)
                effacerGroupe (2);
        }

        if (hautMaintenant && ! hautActif)
        {
            effacerGroupe (1);

            if (basMaintenant)
                effacerGroupe (2);
        }
    }

    basActif = basMaintenant;
    hautActif = hautMaintenant;
    return basActif || hautActif;
}

void BandeTrois::traiter (int canal, float* x, const float* gains, int nombre) noexcept
{
    // The engaged edges are fixed for the block: one loop for each combination.
    if (basActif && hautActif)
        traiterSerie<true, true> (canal, x, gains, nombre);
    else if (basActif)
        traiterSerie<true, false> (canal, x, gains, nombre);
    else if (hautActif)
        traiterSerie<false, true> (canal, x, gains, nombre);
    else
        traiterSerie<false, false> (canal, x, gains, nombre);
}

template <bool BAS, bool HAUT>
void BandeTrois::traiterSerie (int canal, float* x, const float* gains, int nombre) noexcept
{
    // Each crossover stage runs its two low-pass sections in one lane and its two
    // high-pass sections in the other, the state held in registers over the run.
    PaireBiquad* p = paires[canal];
    PaireBiquad::Locale basA (p[0]), basB (p[1]), hautA (p[2]), hautB (p[3]), tourA (p[4]), tourB (p[5]);

    for (int i = 0; i < nombre; ++i)
    {
        const double entree = (double) x[i];
        double grave = 0.0;
        double reste = entree;

        if constexpr (BAS)
            basA.traiterPuis (basB, entree, grave, reste);

        double milieu = reste;
        double aigu = 0.0;

        if constexpr (HAUT)
        {
            hautA.traiterPuis (hautB, reste, milieu, aigu);

            // The low band takes the same all-pass turn as the upper split gives the rest.
            if constexpr (BAS)
            {
                double tourBas, tourHaut;
                tourA.traiterPuis (tourB, grave, tourBas, tourHaut);
                grave = tourBas + tourHaut;
            }
        }

        x[i] = (float) (grave + (double) gains[i] * milieu + aigu);
    }

    for (auto* locale : { &basA, &basB, &hautA, &hautB, &tourA, &tourB })
        locale->rendre();
}

void BandeTrois::assainir() noexcept
{
    for (auto& canal : paires)
    {
        double zero = 0.0;

        for (const auto& paire : canal)
            zero += paire.zeroSiFini();

        // One poisoned section feeds the others of its channel, so they all start again.
        if (zero != 0.0)
            for (auto& paire : canal)
                paire.effacer();
    }
}

void BandeTrois::effacerGroupe (int groupe) noexcept
{
    for (auto& canal : paires)
        for (int k = 0; k < 2; ++k)
            canal[2 * groupe + k].effacer();
}

} // namespace ondara
