#pragma once

// The three-way band split: fourth-order Linkwitz-Riley crossovers at two edges, with
// an all-pass correction of the low band so that the three bands sum back flat. Only
// the middle band takes the gain; an edge left at the end of its travel is off.

#include "Biquad.h"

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
    bool preparerBloc (float bande, float bas, float haut) noexcept;

    // One delayed sample of channel `canal` (0 or 1), with the smoothed gain on the middle band.
    float traiter (int canal, float x, float gain) noexcept;

    // Clears the sections of a channel whose state is no longer finite.
    void assainir() noexcept;

    double bordBas() const noexcept { return bas; }
    double bordHaut() const noexcept { return haut; }
    bool basEngage() const noexcept { return basActif; }
    bool hautEngage() const noexcept { return hautActif; }
    const Biquad& section (int canal, int indice) const noexcept { return sections[canal][indice]; }

private:
    // Per channel, three groups of four: low-pass, low-pass, high-pass, high-pass.
    static constexpr int PAR_GROUPE = 4;
    static constexpr int NB_SECTIONS = 3 * PAR_GROUPE;

    void effacerGroupe (int groupe) noexcept;

    // Two identical low-pass sections, then two identical high-pass ones.
    static double passeBas (Biquad* groupe, double x) noexcept
    {
        return groupe[1].traiter (groupe[0].traiter (x));
    }

    static double passeHaut (Biquad* groupe, double x) noexcept
    {
        return groupe[3].traiter (groupe[2].traiter (x));
    }

    double taux = 48000.0;
    Biquad sections[2][NB_SECTIONS];
    double bas = 150.0;
    double haut = 2000.0;
    bool basActif = false;
    bool hautActif = false;
};

} // namespace ondara
