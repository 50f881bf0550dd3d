// Tempo mode: the dip cycle, its lock to the host, the look-ahead and the shapes.

#include "banc_moteur.h"
#include "engine/Vitesses.h"
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using namespace banc;

// Every onset sits within a sample of a regular grid of period `periode` from the first.
void attendreGrille (const std::vector<std::size_t>& debuts, double periode, std::size_t nbMin)
{
    ASSERT_GE (debuts.size(), nbMin);

    for (std::size_t k = 1; k < debuts.size(); ++k)
        EXPECT_NEAR ((double) (debuts[k] - debuts[0]), (double) k * periode, 1.0) << "creux " << k;
}

struct CasCycle
{
    int vitesse;
    bool ternaire;
    double periode; // samples at 120 BPM, 44.1 kHz
};

class CycleTempo : public ::testing::TestWithParam<CasCycle>
{
};

TEST_P (CycleTempo, UnCreuxParCycleSansHote)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages.vitesse = (float) cas.vitesse;
    b.reglages.ternaire = cas.ternaire ? 1.0f : 0.0f;

    const auto g = b.gains (44100 * 8);
    EXPECT_EQ (b.moteur.tempoCourant(), 120.0);
    attendreGrille (debutsCreux (g, (std::size_t) b.moteur.latence + 1), cas.periode, 3);
}

INSTANTIATE_TEST_SUITE_P (Vitesses,
                          CycleTempo,
                          ::testing::Values (CasCycle{ 2, false, 22050.0 },
                                             CasCycle{ 2, true, 14700.0 },
                                             CasCycle{ 0, false, 88200.0 },
                                             CasCycle{ 3, false, 11025.0 },
                                             CasCycle{ 4, true, 3675.0 }));

// Expected onset for each host cycle boundary in the input timeline: the output carries the
// input `latence` samples late, and each dip begins 3 ms ahead of the boundary once the host
// has compensated that latency. A host that gives the position of the audio as heard has
// already moved its position by that latency.
std::vector<double> debutsAttendus (
    const Banc& b, std::size_t debut, std::size_t fin, double noireDebut, double n, bool entendue = false)
{
    std::vector<double> attendus;
    const double echantillonsParNoire = 60.0 * b.taux / b.hote.tempo;

    for (double k = std::ceil (noireDebut / n) - 1.0;; k += 1.0)
    {
        const double limite = (double) debut + (k * n - noireDebut) * echantillonsParNoire;
        const double t = limite + (entendue ? 0.0 : (double) b.moteur.latence) - 0.003 * b.taux;

        if (t >= (double) fin)
            break;

        if (t > (double) debut + 2.0)
            attendus.push_back (t);
    }

    return attendus;
}

void comparerDebuts (const Canal& g, std::size_t debut, std::size_t fin, const std::vector<double>& attendus)
{
    std::vector<std::size_t> vus;

    for (const auto i : debutsCreux (g, debut + 3))
        if (i < fin)
            vus.push_back (i);

    ASSERT_EQ (vus.size(), attendus.size());

    for (std::size_t k = 0; k < vus.size(); ++k)
        // The first sample under the threshold: up to one sample after the exact instant,
        // which a position summed block by block may place a hair earlier.
        EXPECT_NEAR ((double) vus[k], attendus[k], 1.5) << "creux " << k;
}

TEST (Tempo, SeCaleSurLaPositionDeLHoteEnLecture)
{
    Banc b;
    b.hote.presente = true;
    b.hote.tempo = 120.0;
    b.reglages.vitesse = 2.0f;
    Canaux un{ Canal (44100 * 6, 1.0f) };

    // Stopped: free-running from the preparation's phase.
    const std::size_t lecture = 30011;
    b.jouer (un, {}, 0, lecture);

    // Playing from an arbitrary position, then a loop back mid-cycle.
    const std::size_t boucle = lecture + 3 * 22050 + 5003;
    b.hote.enLecture = true;
    b.hote.noire = 7.9;
    b.jouer (un, {}, lecture, boucle);
    comparerDebuts (un[0], lecture, boucle, debutsAttendus (b, lecture, boucle, 7.9, 1.0));

    b.hote.noire = 1.85;
    b.jouer (un, {}, boucle);
    comparerDebuts (un[0], boucle, un[0].size(), debutsAttendus (b, boucle, un[0].size(), 1.85, 1.0));
}

// What a playing host's position gives, for blocks of every size a host uses.
struct CasPosition
{
    const char* nom;
    bool noireConnue;
    bool entendue;
    int bloc;
};

class PositionHote : public ::testing::TestWithParam<CasPosition>
{
};

TEST_P (PositionHote, PhaseSelonLaPosition)
{
    const auto cas = GetParam();
    Banc b (48000.0);
    b.tailles = { cas.bloc };
    b.hote.presente = true;
    b.hote.noireConnue = cas.noireConnue;
    b.hote.positionEntendue = cas.entendue;
    Canaux un{ Canal (48000 * 10, 1.0f) };

    // Stopped first, so that a position without quarter notes has a phase to keep.
    const std::size_t lecture = (std::size_t) (3 * cas.bloc + 8192);
    b.jouer (un, {}, 0, lecture);
    b.hote.enLecture = true;
    b.hote.noire = 5.3;
    b.jouer (un, {}, lecture);

    if (cas.noireConnue)
    {
        comparerDebuts (
            un[0], lecture, un[0].size(), debutsAttendus (b, lecture, un[0].size(), 5.3, 1.0, cas.entendue));
        return;
    }

    // No quarter-note position: the phase runs on from the preparation, one dip per beat,
    // never pulled back to 0 at a block.
    const auto debuts = debutsCreux (un[0], (std::size_t) b.moteur.latence + 1);
    ASSERT_EQ (debuts.size(), 19u);

    for (std::size_t k = 0; k < debuts.size(); ++k)
        EXPECT_NEAR ((double) debuts[k], (double) (k + 1) * 24000.0, 1.0) << "creux " << k;
}

INSTANTIATE_TEST_SUITE_P (Blocs,
                          PositionHote,
                          ::testing::Values (CasPosition{ "noire_64", true, false, 64 },
                                             CasPosition{ "noire_1024", true, false, 1024 },
                                             CasPosition{ "noire_8192", true, false, 8192 },
                                             CasPosition{ "entendue_64", true, true, 64 },
                                             CasPosition{ "entendue_1024", true, true, 1024 },
                                             CasPosition{ "entendue_8192", true, true, 8192 },
                                             CasPosition{ "sans_noire_64", false, false, 64 },
                                             CasPosition{ "sans_noire_1024", false, false, 1024 },
                                             CasPosition{ "sans_noire_8192", false, false, 8192 }),
                          NomDuCas{});

TEST (Tempo, ContinueAuDernierTempoQuandLHoteSArrete)
{
    Banc b;
    b.hote = { true, 140.0, 0.0, true };
    Canaux un{ Canal (44100 * 8, 1.0f) };

    b.jouer (un, {}, 0, 44100 * 2);
    b.hote.enLecture = false;
    b.jouer (un, {}, 44100 * 2, 44100 * 5);
    b.hote.presente = false;
    b.jouer (un, {}, 44100 * 5);

    EXPECT_EQ (b.moteur.tempoCourant(), 140.0);
    // One unbroken grid across the stop and the loss of the play head.
    attendreGrille (debutsCreux (un[0], (std::size_t) b.moteur.latence + 1), 44100.0 * 60.0 / 140.0, 15);
}

class TempoRefuse : public ::testing::TestWithParam<double>
{
};

TEST_P (TempoRefuse, GardeLeTempoPrecedent)
{
    Banc b;
    b.hote = { true, 90.0, 0.0, false };
    Canaux un{ Canal (44100 * 6, 1.0f) };
    b.jouer (un, {}, 0, 44100);

    b.hote.tempo = GetParam();
    b.jouer (un, {}, 44100);

    EXPECT_EQ (b.moteur.tempoCourant(), 90.0);
    attendreGrille (debutsCreux (un[0], (std::size_t) b.moteur.latence + 1), 29400.0, 8);
}

INSTANTIATE_TEST_SUITE_P (HorsLimites,
                          TempoRefuse,
                          ::testing::Values (10.0, 500.0, 20.0, 400.0, std::nan ("")));

// With no depth the engine is a pure delay: the idle path never multiplies.
struct CasSansProfondeur
{
    bool sidechain;
    double taux;
    bool creuxAvant; // dips first, then the depth goes to 0
};

class SansProfondeur : public ::testing::TestWithParam<CasSansProfondeur>
{
};

TEST_P (SansProfondeur, RendLEntreeRetardeeAuBitPres)
{
    const auto cas = GetParam();
    Banc b (cas.taux);
    b.reglages = cas.sidechain ? reglagesSidechain (false) : ondara::Reglages{};

    const auto n = (std::size_t) (2.0 * cas.taux);
    Canaux entree{ bruit (n, 1), bruit (n, 2) };
    Canaux lateral{ Canal (n, 0.0f) };

    for (std::size_t t = 0; t < n; t += n / 8)
        ajouterCoup (lateral[0], t, b.taux);

    Canaux sortie = entree;
    std::size_t depuis = 0;

    if (cas.creuxAvant)
    {
        float plusBas = 1.0f;
        b.jouer (sortie,
                 lateral,
                 0,
                 n / 4,
                 [&] (std::size_t) { plusBas = std::min (plusBas, b.moteur.gainAffiche.load()); });
        ASSERT_LT (plusBas, 0.5f);
        // Settled: the one-pole has reached the window where it snaps to exactly 1.
        depuis = n / 4 + (std::size_t) (0.1 * cas.taux);
    }

    b.reglages.quantite = 0.0f;
    b.jouer (sortie, lateral, depuis == 0 ? 0 : n / 4);

    const auto L = (std::size_t) b.moteur.latence;
    Canal retardee (n, 0.0f);

    for (std::size_t c = 0; c < 2; ++c)
    {
        std::copy (
            entree[c].begin(), entree[c].end() - (std::ptrdiff_t) L, retardee.begin() + (std::ptrdiff_t) L);
        EXPECT_EQ (0, std::memcmp (&sortie[c][depuis], &retardee[depuis], (n - depuis) * sizeof (float)));
    }

    EXPECT_EQ (b.moteur.gainAffiche.load(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          SansProfondeur,
                          ::testing::Values (CasSansProfondeur{ false, 44100.0, false },
                                             CasSansProfondeur{ true, 44100.0, false },
                                             CasSansProfondeur{ false, 22050.0, true },
                                             CasSansProfondeur{ true, 22050.0, true },
                                             CasSansProfondeur{ false, 44100.0, true },
                                             CasSansProfondeur{ true, 48000.0, true },
                                             CasSansProfondeur{ false, 96000.0, true }));

TEST (Tempo, PorteNeSauteJamais)
{
    Banc b;
    b.reglages.forme = 5.0f;
    b.reglages.vitesse = 3.0f;
    const auto g = b.gains (44100 * 3);

    const double pas = 1.0 - std::exp (-1.0 / (0.0012 * b.taux));
    float pire = 0.0f;
    float bas = 1.0f;
    float haut = 0.0f;

    for (std::size_t i = (std::size_t) b.moteur.latence + 1; i < g.size(); ++i)
    {
        pire = std::max (pire, std::abs (g[i] - g[i - 1]));
        bas = std::min (bas, g[i]);
        haut = std::max (haut, g[i]);
    }

    EXPECT_LE (pire, pas + 1e-6);
    EXPECT_LT (bas, 1e-3f);
    EXPECT_GT (haut, 0.9999f);
}

TEST (Formes, PersoLitLaTableCuite)
{
    Banc b;
    ondara::FormePerso quart;
    quart.points = { { 0.0f, 0.25f, 0.0f }, { 1.0f, 0.25f, 0.0f } };
    b.moteur.definirFormePerso (quart);
    b.reglages.forme = 6.0f;
    b.reglages.quantite = 50.0f;

    const auto g = b.gains (44100);
    // 1 - 0.5 × (1 - 0.25)
    EXPECT_NEAR (g.back(), 0.625f, 1e-5f);
}

TEST (Formes, LectureInterpoleeDeLaTable)
{
    ondara::Moteur m;
    m.definirFormePerso (ondara::FormePerso::depuisForme (4));

    EXPECT_EQ (m.niveauForme (6, 1.0), m.tablePerso[1024].load());
    EXPECT_EQ (m.niveauForme (6, 3.0), m.tablePerso[1024].load());
    EXPECT_EQ (m.niveauForme (6, -0.5), m.tablePerso[0].load());
    EXPECT_FLOAT_EQ (m.niveauForme (6, 1023.5 / 1024.0),
                     0.5f * (m.tablePerso[1023].load() + m.tablePerso[1024].load()));
    EXPECT_EQ (m.niveauForme (6, std::nan ("")), m.tablePerso[0].load());

    for (int forme = 0; forme < 6; ++forme)
        EXPECT_EQ (m.niveauForme (forme, 0.3), ondara::courbe (forme, 0.3f)) << forme;
}

TEST (Affichage, ValeursPublieesEnFinDeBloc)
{
    Banc b;
    b.tailles = { 4096 };
    Canaux un{ Canal (30000, 1.0f) };
    b.jouer (un);

    // Phase after the last sample of the block; lowest gain of the block.
    EXPECT_NEAR (b.moteur.phaseAffichee.load(), 30000.0 / 22050.0 - 1.0, 1e-6);

    Canaux bloc{ Canal (512, 1.0f) };
    b.bloc (bloc, {}, 0, 512);
    EXPECT_EQ (b.moteur.gainAffiche.load(), *std::min_element (bloc[0].begin(), bloc[0].end()));
    EXPECT_LT (b.moteur.gainAffiche.load(), 1.0f);

    // An empty block publishes gain 1 and moves nothing.
    const float avant = b.moteur.phaseAffichee.load();
    b.bloc (bloc, {}, 0, 0);
    EXPECT_EQ (b.moteur.gainAffiche.load(), 1.0f);
    EXPECT_EQ (b.moteur.phaseAffichee.load(), avant);
    EXPECT_EQ (b.moteur.niveauDb.load(), -100.0f);
    EXPECT_FALSE (b.moteur.sidechainPresent.load());

    // Sidechain mode with no dip running shows -1.
    b.reglages = reglagesSidechain (true);
    Canaux lateral{ Canal (512, 0.0f) };
    b.bloc (bloc, lateral, 0, 512);
    EXPECT_EQ (b.moteur.phaseAffichee.load(), -1.0f);
    EXPECT_TRUE (b.moteur.sidechainPresent.load());
}

// Each phase moves only in its own mode: a switch away and back resumes where it stopped.
TEST (Affichage, ChaquePhaseNAvanceQueDansSonMode)
{
    Banc b;
    Canaux un{ Canal (44100, 1.0f) };
    Canaux lateral{ Canal (44100, 0.0f) };
    std::fill (lateral[0].begin() + 1000, lateral[0].end(), 0.5f);

    b.jouer (un, lateral, 0, 5000);
    const float phaseTempo = b.moteur.phaseAffichee.load();

    b.reglages = reglagesSidechain (false);
    b.jouer (un, lateral, 5000, 10000);
    const float phaseCreux = b.moteur.phaseAffichee.load();
    ASSERT_GT (phaseCreux, 0.0f);

    b.reglages = {};
    b.bloc (un, lateral, 10000, 0);
    EXPECT_EQ (b.moteur.phaseAffichee.load(), phaseTempo);
    b.jouer (un, lateral, 10000, 20000);

    b.reglages = reglagesSidechain (false);
    b.bloc (un, lateral, 20000, 0);
    EXPECT_EQ (b.moteur.phaseAffichee.load(), phaseCreux);
}

// Block boundaries only decide when the smoothed gain snaps to 1, which moves nothing
// audible: the state carried from block to block is complete.
class Decoupage : public ::testing::TestWithParam<ondara::Reglages>
{
};

TEST_P (Decoupage, LaTailleDesBlocsNeChangeRien)
{
    const std::size_t n = 44100 * 2;
    Canaux lateral{ Canal (n, 0.0f) };

    for (std::size_t t = 1000; t < n; t += 9000)
        ajouterCoup (lateral[0], t, 44100.0);

    Canaux a{ bruit (n, 3), bruit (n, 4) };
    Canaux c = a;

    Banc gros;
    gros.reglages = GetParam();
    gros.tailles = { 8192 };
    gros.jouer (a, lateral);

    Banc fin;
    fin.reglages = GetParam();
    fin.jouer (c, lateral);

    EXPECT_EQ (gros.moteur.nbDeclenchements.load(), fin.moteur.nbDeclenchements.load());

    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR (a[k][i], c[k][i], 2e-6f) << "canal " << k << " echantillon " << i;
}

ondara::Reglages enBande (ondara::Reglages r)
{
    r.bande = 1.0f;
    r.bas = 120.0f;
    r.haut = 3000.0f;
    return r;
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          Decoupage,
                          ::testing::Values (ondara::Reglages{},
                                             enBande ({}),
                                             reglagesSidechain (true),
                                             enBande (reglagesSidechain (false))));

} // namespace

namespace
{

// The free-running phase at the ends of the tempo and rate ranges, where a cycle
// spans the fewest and the most samples: after every block it is the phase of a
// plain sample-by-sample accumulation with its wrap test, bit for bit (the engine
// leaves the test out where the cycle cannot end), in the sample loop and in the
// idle path that only moves the phase on (Quantité 0).
TEST (Tempo, LaPhaseLibreAuxBoutsDesPlages)
{
    struct Cas
    {
        double taux, tempo;
        int vitesse;
        bool ternaire;
    };

    for (const auto c : { Cas{ 1001.0, 399.0, 4, true },
                          Cas{ 1001.0, 20.5, 0, false },
                          Cas{ 768000.0, 20.5, 0, false },
                          Cas{ 768000.0, 399.0, 4, true },
                          Cas{ 44100.0, 133.0, 3, false } })
        for (const float quantite : { 100.0f, 0.0f })
        {
            SCOPED_TRACE (c.taux);
            SCOPED_TRACE (c.tempo);
            SCOPED_TRACE (quantite);
            Banc b (c.taux);
            b.reglages.quantite = quantite;
            b.hote.presente = true;
            b.hote.tempo = c.tempo;
            b.reglages.vitesse = (float) c.vitesse;
            b.reglages.ternaire = c.ternaire ? 1.0f : 0.0f;

            const double increment = c.tempo / 60.0 / c.taux / ondara::noiresParCycle (c.vitesse, c.ternaire);
            double attendue = 0.0;
            Canaux sortie{ Canal (20000, 0.5f) };
            std::size_t fait = 0;

            b.jouer (sortie,
                     {},
                     0,
                     sortie[0].size(),
                     [&] (std::size_t fin)
                     {
                         for (; fait < fin; ++fait)
                         {
                             attendue += increment;

                             if (attendue >= 1.0)
                                 attendue -= 1.0;
                         }

                         ASSERT_EQ (b.moteur.phaseCycle(), attendue) << fin;
                     });
        }
}

} // namespace
