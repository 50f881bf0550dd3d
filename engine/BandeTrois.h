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
    bool preparerBloc (float bande, float bas, float haut) noexcept;

    // One delayed sample of channel `canal` (0 or 1), with the smoothed gain on the middle band.
    ONDARA_EN_LIGNE float traiter (int canal, float x, float gain) noexcept;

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

    void effacerGroupe (int groupe) noexcept;

    // One crossover stage: x through two low-pass sections and, alongside, through two
    // high-pass sections.
    static ONDARA_EN_LIGNE void separer (PaireBiquad* groupe, double x, double& basse, double& haute) noexcept
    {
        groupe[0].traiterPuis (groupe[1], x, basse, haute);
    }

    double taux = 48000.0;
    PaireBiquad paires[2][2 * NB_GROUPES];
    double bas = 150.0;
    double haut = 2000.0;
    bool basActif = false;
    bool hautActif = false;
};

// Inline: the engine runs it per sample and channel.
ONDARA_EN_LIGNE float BandeTrois::traiter (int canal, float x, float gain) noexcept
{
    PaireBiquad* p = paires[canal];
    const double entree = (double) x;
    double grave = 0.0;
    double reste = entree;

    if (basActif)
        separer (p, entree, grave, reste);

    double milieu = reste;
    double aigu = 0.0;

    if (hautActif)
    {
        separer (p + 2, reste, milieu, aigu);

        // The low band takes the same all-pass turn as the upper split gives the rest.
        if (basActif)
        {
            double tourBas, tourHaut;
            separer (p + 4, grave, tourBas, tourHaut);
            grave = tourBas + tourHaut;
        }
    }

    return (float) (grave + (double) gain * milieu + aigu);
}

} // namespace ondara
