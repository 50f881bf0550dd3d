// Band mode: which edges are engaged, the flat sum of the three bands, which band dips,
// and when the crossover sections are redesigned or cleared.

#include "banc_moteur.h"
#include "engine/Biquad.h"
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using namespace banc;

// Runs the engine's band mode on a test bench and checks both the sound and the crossover sections
// inside. Settings built here are given to the bench, then a block is run: jouer plays signal
// through, while blocVide only lets the engine take the settings in. The tests then compare
// snapshots of coefficients and filter memory. Each channel has twelve sections in three groups of
// four, group 0 at the lower edge and groups 1 and 2 at the upper one. A snapshot must be taken
// before the block that applies a change, or there is nothing to compare with.
ondara::Reglages bande (float bas, float haut, float quantite = 100.0f)
{
    ondara::Reglages r;
    r.bande = 1.0f;
    r.bas = bas;
    r.haut = haut;
    r.quantite = quantite;
    return r;
}

// Every section of both channels, coefficients and state.
std::vector<ondara::Biquad> sections (const ondara::Moteur& m)
{
    // Holds copies, so a snapshot stays as it was while the engine runs on. Section i of channel c
    // lands at index 12 * c + i, and the tests below rely on that order.
    std::vector<ondara::Biquad> v;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 12; ++i)
            v.push_back (m.bandes().section (c, i));

    return v;
}

// Exact equality on purpose: the same design from the same inputs gives the same bits, and a
// tolerance could hide the redesign caused by a move of 0.02 Hz.
bool memesCoefficients (const ondara::Biquad& a, const ondara::Biquad& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

bool memeEtat (const ondara::Biquad& a, const ondara::Biquad& b)
{
    return a.s1 == b.s1 && a.s2 == b.s2;
}

// Group g covers sections 4g to 4g + 3, so group 2 is sections 8 to 11. One nonzero memory value
// in either channel is enough to answer false.
bool groupeEfface (const ondara::Moteur& m, int groupe)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 4 * groupe; i < 4 * groupe + 4; ++i)
            if (m.bandes().section (c, i).s1 != 0.0 || m.bandes().section (c, i).s2 != 0.0)
                return false;

    return true;
}

// The range from 0 to 0 holds no sample, so any change seen in the sections afterwards comes from
// the settings and not from filtering.
void blocVide (Banc& b)
{
    Canaux rien{ Canal (1), Canal (1) };
    b.bloc (rien, {}, 0, 0);
}

struct CasBords
{
    const char* nom;
    float bas;
    float haut;
};

class BordsEnButee : public ::testing::TestWithParam<CasBords>
{
};

// An edge at the end of its travel is off: with both there, band mode is off altogether.
TEST_P (BordsEnButee, IdentiqueAuSonEntier)
{
    const auto cas = GetParam();
    const std::size_t n = 44100 * 2;
    Canaux entree{ bruit (n, 21), bruit (n, 22) };

    Banc entier;
    Canaux a = entree;
    entier.jouer (a);

    Banc enBande;
    enBande.reglages = bande (cas.bas, cas.haut);
    Canaux c = entree;
    enBande.jouer (c);

    EXPECT_FALSE (enBande.moteur.bandes().basEngage());
    EXPECT_FALSE (enBande.moteur.bandes().hautEngage());

    // Compares bits, not levels. Bands that were split and summed again would match the input in
    // magnitude but not in phase, so identity shows that the crossover is bypassed.
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ (0, std::memcmp (a[k].data(), c[k].data(), n * sizeof (float)));
}

// The second case shows that an edge counts as off slightly before its stop: 20.5 Hz and 19900 Hz
// both leave the mode disengaged.
INSTANTIATE_TEST_SUITE_P (Butees,
                          BordsEnButee,
                          ::testing::Values (CasBords{ "extremes", 20.0f, 20000.0f },
                                             CasBords{ "seuils", 20.5f, 19900.0f }),
                          NomDuCas{});

struct CasPlat
{
    const char* nom;
    double taux;
    float bas;
    float haut;
};

class SommePlate : public ::testing::TestWithParam<CasPlat>
{
};

// With no depth the bands add back to the input's magnitude at every frequency.
TEST_P (SommePlate, AuCentiemeDeDecibel)
{
    const auto cas = GetParam();
    const auto seconde = (std::size_t) cas.taux;

    for (const double f : { 25.0,
                            60.0,
                            110.0,
                            150.0,
                            230.0,
                            440.0,
                            1000.0,
                            2000.0,
                            3100.0,
                            6000.0,
                            10000.0,
                            15000.0,
                            19000.0,
                            40000.0,
                            120000.0 })
    {
        // Skips tones too close to half the rate. At 1001 Hz the limit is 450.45, so 440 Hz is the
        // last one tried; at 384000 Hz the whole list runs.
        if (f > 0.45 * cas.taux)
            continue;

        Banc b (cas.taux);
        b.reglages = bande (cas.bas, cas.haut, 0.0f);
        // Two seconds of tone: the first lets the filters settle and only the second is measured.
        // The frequencies are whole numbers of hertz, so one second holds complete cycles.
        const Canal s = sinus (2 * seconde, f, cas.taux, 0.5);
        Canaux sortie{ s, s };
        b.jouer (sortie);

        for (std::size_t c = 0; c < 2; ++c)
        {
            const double gain = amplitude (sortie[c], seconde, seconde, f, cas.taux) / 0.5;
            // 0.01 dB is about 0.12 % of amplitude. Only the level is compared, since the
            // crossover may shift the phase.
            EXPECT_NEAR (20.0 * std::log10 (gain), 0.0, 0.01) << f << " Hz, canal " << c;
        }
    }
}

// The last two cases ask for an upper edge the rate cannot carry: 2000 Hz at a rate of 1001 Hz,
// and 19000 Hz at 32000 Hz, where 0.45 × rate is 14400 Hz. The sum must stay flat there too.
INSTANTIATE_TEST_SUITE_P (Bords,
                          SommePlate,
                          ::testing::Values (CasPlat{ "defaut", 44100.0, 150.0f, 2000.0f },
                                             CasPlat{ "grave", 44100.0, 60.0f, 600.0f },
                                             CasPlat{ "aigu", 44100.0, 1000.0f, 8000.0f },
                                             CasPlat{ "bas_seul", 44100.0, 150.0f, 20000.0f },
                                             CasPlat{ "haut_seul", 44100.0, 20.0f, 2000.0f },
                                             CasPlat{ "taux_384k", 384000.0, 150.0f, 2000.0f },
                                             CasPlat{ "taux_1001", 1001.0, 150.0f, 2000.0f },
                                             CasPlat{ "haut_borne_32k", 32000.0, 100.0f, 19000.0f }),
                          NomDuCas{});

struct CasCreux
{
    const char* nom;
    float bas;
    float haut;
    double frequence;
    // True when the probe tone lies inside the band that the effect acts on.
    bool creuse;
};

class SeuleLaBandeCreuse : public ::testing::TestWithParam<CasCreux>
{
};

TEST_P (SeuleLaBandeCreuse, AProfondeurPleine)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages = bande (cas.bas, cas.haut);
    // Value 6 selects the user shape; with another one, the shape defined below would not be
    // heard.
    b.reglages.forme = 6.0f;

    // A user shape held at the bottom: the gain settles at 0 and stays there.
    ondara::FormePerso fond;
    fond.points = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
    b.moteur.definirFormePerso (fond);

    Canaux sortie{ sinus (88200, cas.frequence, 44100.0, 0.5) };
    b.jouer (sortie);

    // -30 dB is about 3 % of the input amplitude. The band is not expected to be silent, because
    // the neighbouring bands leak a little through the crossover slopes. A measured amplitude of
    // exactly zero would give minus infinity, which still passes.
    const double db = 20.0 * std::log10 (amplitude (sortie[0], 44100, 44100, cas.frequence, 44100.0) / 0.5);

    if (cas.creuse)
        EXPECT_LT (db, -30.0);
    else
        EXPECT_NEAR (db, 0.0, 0.5);
}

// 550 Hz is close to the geometric middle of 150 and 2000 Hz, as far as possible from both slopes.
// With a single edge engaged the acting band reaches the end of the range, so a tone well past the
// edge on that side dips.
INSTANTIATE_TEST_SUITE_P (Bandes,
                          SeuleLaBandeCreuse,
                          ::testing::Values (CasCreux{ "deux_bords_dessous", 150.0f, 2000.0f, 40.0, false },
                                             CasCreux{ "deux_bords_dedans", 150.0f, 2000.0f, 550.0, true },
                                             CasCreux{ "deux_bords_dessus", 150.0f, 2000.0f, 10000.0, false },
                                             CasCreux{ "bas_seul_dessous", 150.0f, 20000.0f, 40.0, false },
                                             CasCreux{ "bas_seul_dessus", 150.0f, 20000.0f, 5000.0, true },
                                             CasCreux{ "haut_seul_dessous", 20.0f, 2000.0f, 300.0, true },
                                             CasCreux{ "haut_seul_dessus", 20.0f, 2000.0f, 10000.0, false }),
                          NomDuCas{});

struct CasBornes
{
    const char* nom;
    float bas;
    float haut;
    double bordBas;
    double bordHaut;
};

class BornesDesBords : public ::testing::TestWithParam<CasBornes>
{
};

TEST_P (BornesDesBords, BordsRetenus)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages = bande (cas.bas, cas.haut);
    // The edges are worked out when a block runs, so without this one the engine would still hold
    // its earlier ones.
    blocVide (b);

    EXPECT_EQ (b.moteur.bandes().bordBas(), cas.bordBas);
    EXPECT_EQ (b.moteur.bandes().bordHaut(), cas.bordHaut);
}

// A lower edge of 15000 is first cut to 10000, which leaves room for its octave at 20000. Inverted
// edges are not swapped: 300 and 150 give 300 and 600. With the lower edge off at 20, an upper
// edge of 30 still rises to 40.
INSTANTIATE_TEST_SUITE_P (Bords,
                          BornesDesBords,
                          ::testing::Values (
                              // The upper edge stays an octave above an engaged lower edge.
                              CasBornes{ "octave", 5000.0f, 6000.0f, 5000.0, 10000.0 },
                              CasBornes{ "octave_plafonnee", 15000.0f, 19000.0f, 10000.0, 20000.0 },
                              CasBornes{ "inverses", 300.0f, 150.0f, 300.0, 600.0 },
                              CasBornes{ "haut_seul_plancher", 20.0f, 30.0f, 20.0, 40.0 },
                              CasBornes{ "bas_seul", 5000.0f, 20000.0f, 5000.0, 20000.0 }),
                          NomDuCas{});

// The stored edge is the one asked for; only the design is kept below 0.45 × rate.
TEST (Bande, BordHautLimiteParLeTaux)
{
    Banc b (32000.0);
    b.reglages = bande (100.0f, 19000.0f);
    blocVide (b);

    EXPECT_EQ (b.moteur.bandes().bordHaut(), 19000.0);

    ondara::Biquad bas;
    ondara::Biquad haut;
    // 14400 is 0.45 × 32000, the frequency the design falls back to when 19000 is asked for.
    bas.passeBas (14400.0, 32000.0);
    haut.passeHaut (14400.0, 32000.0);

    for (int c = 0; c < 2; ++c)
    {
        // In groups 1 and 2 the first two sections are low-pass and the last two high-pass, all at
        // the upper edge.
        for (const int i : { 4, 5, 8, 9 })
            EXPECT_TRUE (memesCoefficients (b.moteur.bandes().section (c, i), bas)) << i;

        for (const int i : { 6, 7, 10, 11 })
            EXPECT_TRUE (memesCoefficients (b.moteur.bandes().section (c, i), haut)) << i;
    }
}

struct CasDeplacement
{
    const char* nom;
    float basDeplace;
    float hautDeplace;
    bool recalcule;
};

class DeplacementDesBords : public ::testing::TestWithParam<CasDeplacement>
{
};

// Only a move of more than 0.01 Hz redesigns the sections, and a redesign keeps their state.
TEST_P (DeplacementDesBords, RecalculAuDelaDuCentiemeDeHertz)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages = bande (100.0f, 1000.0f);
    Canaux son{ bruit (4410, 31), bruit (4410, 32) };
    // Noise fills the filter memories first; with silence they would be zero, and a redesign that
    // cleared them would look the same as one that kept them.
    b.jouer (son);
    const auto avant = sections (b.moteur);

    b.reglages = bande (cas.basDeplace, cas.hautDeplace);
    blocVide (b);
    const auto apres = sections (b.moteur);

    // A move that is too small leaves the stored edge alone: 100.005 is 0.005 Hz away, so 100
    // stays. The cast keeps the float's own rounding, since 100.02f is not exactly 100.02 as a
    // double.
    EXPECT_EQ (b.moteur.bandes().bordBas(), cas.recalcule ? (double) cas.basDeplace : 100.0);
    EXPECT_EQ (b.moteur.bandes().bordHaut(), cas.recalcule ? (double) cas.hautDeplace : 1000.0);

    // Each case moves one edge only, so this is enough to tell which groups should be redesigned.
    const bool basBouge = cas.basDeplace != 100.0f;

    for (std::size_t i = 0; i < avant.size(); ++i)
    {
        // Group 0 sits at the lower edge, groups 1 and 2 at the upper one.
        const bool groupeBouge = cas.recalcule && ((i % 12 < 4) == basBouge);
        EXPECT_TRUE (memeEtat (avant[i], apres[i])) << i;
        // Works in both directions: groups at the edge that moved must differ, and the others must
        // keep exactly the same coefficients.
        EXPECT_EQ (memesCoefficients (avant[i], apres[i]), ! groupeBouge) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Pas,
                          DeplacementDesBords,
                          ::testing::Values (CasDeplacement{ "bas_infime", 100.005f, 1000.0f, false },
                                             CasDeplacement{ "haut_infime", 100.0f, 999.995f, false },
                                             CasDeplacement{ "bas_sensible", 100.02f, 1000.0f, true },
                                             CasDeplacement{ "haut_sensible", 100.0f, 1000.02f, true }),
                          NomDuCas{});

// Sections that come into use start from silence; sections that leave use are kept as
// they were until they come back.
TEST (Bande, LesSectionsRepartentDeZero)
{
    Banc b;
    Canaux son{ bruit (44100, 41), bruit (44100, 42) };

    b.reglages = bande (150.0f, 2000.0f);
    b.jouer (son, {}, 0, 4410);
    // These are preconditions: if a group were already at zero, finding it cleared later would
    // prove nothing.
    ASSERT_FALSE (groupeEfface (b.moteur, 0));
    ASSERT_FALSE (groupeEfface (b.moteur, 1));
    ASSERT_FALSE (groupeEfface (b.moteur, 2));

    // The upper edge leaves: its groups freeze.
    b.reglages = bande (150.0f, 20000.0f);
    // Taken after the new settings are stored but before a block applies them, so it still shows
    // the sections as the upper edge left them.
    const auto avantDepart = sections (b.moteur);
    blocVide (b);
    const auto apresDepart = sections (b.moteur);

    for (std::size_t i = 0; i < avantDepart.size(); ++i)
        EXPECT_TRUE (memeEtat (avantDepart[i], apresDepart[i])) << i;

    // Only the lower edge works during this stretch. The snapshot that follows is what group 0
    // must still hold once the upper edge is back.
    b.jouer (son, {}, 4410, 8820);
    const auto bordBasSeul = sections (b.moteur);

    // It comes back: groups 1 and 2 are cleared, group 0 carries on.
    b.reglages = bande (150.0f, 2000.0f);
    blocVide (b);
    EXPECT_TRUE (groupeEfface (b.moteur, 1));
    EXPECT_TRUE (groupeEfface (b.moteur, 2));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (
                memeEtat (b.moteur.bandes().section (c, i), bordBasSeul[(std::size_t) (12 * c + i)]));

    // Band mode off, then on again: everything it brings back is cleared.
    b.jouer (son, {}, 8820, 13230);
    b.reglages.bande = 0.0f;
    b.jouer (son, {}, 13230, 17640);
    // Leaving band mode does not clear anything, even after a stretch of sound has played with it
    // off; the clearing happens on the way back in.
    EXPECT_FALSE (groupeEfface (b.moteur, 0));

    b.reglages.bande = 1.0f;
    blocVide (b);
    EXPECT_TRUE (groupeEfface (b.moteur, 0));
    EXPECT_TRUE (groupeEfface (b.moteur, 1));
    EXPECT_TRUE (groupeEfface (b.moteur, 2));
}

TEST (Bande, PreparationRemetLesBordsParDefaut)
{
    Banc b;
    b.reglages = bande (300.0f, 5000.0f);
    Canaux son{ bruit (4410, 51), bruit (4410, 52) };
    b.jouer (son);

    // Preparing again must drop the edges of 300 and 5000 Hz used so far, with no block run in
    // between.
    b.moteur.preparer (48000.0);
    EXPECT_EQ (b.moteur.bandes().bordBas(), 150.0);
    EXPECT_EQ (b.moteur.bandes().bordHaut(), 2000.0);
    // The default edges are stored, yet neither counts as engaged until a block brings in settings
    // that ask for them.
    EXPECT_FALSE (b.moteur.bandes().basEngage());
    EXPECT_FALSE (b.moteur.bandes().hautEngage());

    for (int g = 0; g < 3; ++g)
        EXPECT_TRUE (groupeEfface (b.moteur, g));

    ondara::Biquad bas;
    // The sections are already designed at the new rate, not merely cleared: the first one of the
    // second channel is a low-pass at 150 Hz for 48000 Hz.
    bas.passeBas (150.0, 48000.0);
    EXPECT_TRUE (memesCoefficients (b.moteur.bandes().section (1, 0), bas));
}

} // namespace
