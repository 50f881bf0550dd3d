#include "BandeTrois.h"

#include <algorithm>
#include <cmath>

namespace ondara
{

void BandeTrois::preparer (double tauxDonne) noexcept
{
    taux = tauxDonne;

    for (auto& canal : sections)
        for (auto& section : canal)
            section.effacer();

    regler (150.0, 2000.0);
    basActif = false;
    hautActif = false;
}

void BandeTrois::regler (double basDonne, double hautDonne) noexcept
{
    bas = basDonne;
    haut = hautDonne;

    for (auto& canal : sections)
    {
        for (int groupe = 0; groupe < 3; ++groupe)
        {
            // Group 0 splits at the lower edge; group 1 splits at the upper edge and
            // group 2 gives the low band the same all-pass turn as the upper split.
            const double f = groupe == 0 ? bas : haut;
            Biquad* g = canal + groupe * PAR_GROUPE;
            g[0].passeBas (f, taux);
            g[1].passeBas (f, taux);
            g[2].passeHaut (f, taux);
            g[3].passeHaut (f, taux);
        }
    }
}

bool BandeTrois::preparerBloc (float bande, float basBrut, float hautBrut) noexcept
{
    const bool enBande = bande > 0.5f;
    const bool basMaintenant = enBande && basBrut > 20.5f;
    const bool hautMaintenant = enBande && hautBrut < 19900.0f;

    if (basMaintenant || hautMaintenant)
    {
        const double lo = std::min (std::max ((double) basBrut, 20.0), 10000.0);
        // The upper edge stays at least an octave above an engaged lower edge.
        const double hi = std::min (std::max ((double) hautBrut, basMaintenant ? 2.0 * lo : 40.0), 20000.0);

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

float BandeTrois::traiter (int canal, float x, float gain) noexcept
{
    Biquad* s = sections[canal];
    const double entree = (double) x;
    double grave = 0.0;
    double reste = entree;

    if (basActif)
    {
        grave = passeBas (s, entree);
        reste = passeHaut (s, entree);
    }

    double milieu = reste;
    double aigu = 0.0;

    if (hautActif)
    {
        milieu = passeBas (s + PAR_GROUPE, reste);
        aigu = passeHaut (s + PAR_GROUPE, reste);

        if (basActif)
            grave = passeBas (s + 2 * PAR_GROUPE, grave) + passeHaut (s + 2 * PAR_GROUPE, grave);
    }

    return (float) (grave + (double) gain * milieu + aigu);
}

void BandeTrois::assainir() noexcept
{
    for (auto& canal : sections)
    {
        bool fini = true;

        for (const auto& section : canal)
            fini = fini && section.etatFini();

        // One poisoned section feeds the others of its channel, so they all start again.
        if (! fini)
            for (auto& section : canal)
                section.effacer();
    }
}

void BandeTrois::effacerGroupe (int groupe) noexcept
{
    for (auto& canal : sections)
        for (int i = 0; i < PAR_GROUPE; ++i)
            canal[groupe * PAR_GROUPE + i].effacer();
}

} // namespace ondara
