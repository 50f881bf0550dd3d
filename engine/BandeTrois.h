#pragma once

// The three-way band split: fourth-order Linkwitz-Riley crossovers at two edges, with
// an all-pass correction of the low band so that the three bands sum back flat. Only
// the middle band takes the gain; an edge left at the end of its travel is off.

#include "Biquad.h"
#include "EnLigne.h"
#include "PaireBiquad.h"

namespace ondara
{

class BandeTrois
{
public:
    // Clears every section and sets the edges to 150 Hz and 2000 Hz.
    void preparer (double taux) noexcept;

    // Stores the edges and designs the sections for them; states are left alone.
    void regler (double bas, double haut) noexcept;

    // Reads the raw `bande`, `bas` and `haut` values for one block; true when band mode is on.
    bool preparerBloc (float bande, float basBrut, float hautBrut) noexcept
    {
        // Inline for the usual case, the switch off and staying off.
        if (! (bande > 0.5f) && ! basActif && ! hautActif)
            return false;

        return changerBloc (bande, basBrut, hautBrut);
    }

    // A run of delayed samples of channel `canal` (0 or 1), in place, with the smoothed
    // gain of each sample on the middle band.
    void traiter (int canal, float* x, const float* gains, int nombre) noexcept;

    // Clears the sections of a channel whose state is no longer finite.
    void assainir() noexcept;

    double bordBas() const noexcept { return bas; }
    double bordHaut() const noexcept { return haut; }
    bool basEngage() const noexcept { return basActif; }
    bool hautEngage() const noexcept { return hautActif; }
    // Section `indice` (0..11) of a channel: per group of four, low-pass, low-pass,
    // high-pass, high-pass.
    Biquad section (int canal, int indice) const noexcept
    {
        const PaireBiquad* g = paires[canal] + indice / PAR_GROUPE * 2;
        const int rang = indice % PAR_GROUPE;
        return g[rang % 2].voie (rang / 2);
    }

private:
    // Per channel, three groups; each group's first pair holds its first low-pass and
    // first high-pass sections, its second pair the second ones.
    static constexpr int PAR_GROUPE = 4;
    static constexpr int NB_GROUPES = 3;

    bool changerBloc (float bande, float basBrut, float hautBrut) noexcept;
    void effacerGroupe (int groupe) noexcept;

    template <bool BAS, bool HAUT>
    void traiterSerie (int canal, float* x, const float* gains, int nombre) noexcept;

    double taux = 48000.0;
    PaireBiquad paires[2][2 * NB_GROUPES];
    double bas = 150.0;
    double haut = 2000.0;
    bool basActif = false;
    bool hautActif = false;
};

} // namespace ondara
