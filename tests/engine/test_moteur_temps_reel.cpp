// What the audio thread needs: no allocation, recovery from NaN and infinity, every
// working rate from just above 1000 Hz to 384 kHz, and preparation at a new rate.

#include "banc_moteur.h"
#include "engine/SansDenormaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using namespace banc;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// An empty range would answer true, so the start index must lie inside the signal.
bool toutFini (const Canal& v, std::size_t debut)
{
    return std::all_of (
        v.begin() + (std::ptrdiff_t) debut, v.end(), [] (float x) { return std::isfinite (x); });
}

ondara::Reglages avecBande (ondara::Reglages r, float bas = 150.0f, float haut = 2000.0f)
{
    r.bande = 1.0f;
    r.bas = bas;
    r.haut = haut;
    return r;
}

TEST (TempsReel, AucuneAllocationDansLeTraitement)
{
    std::vector<ondara::Reglages> reglages;

    // The nested loops build 2 x 2 x 4 x 4 = 64 settings. The edge pairs put both edges at the
    // ends of the range, both inside it, then one inside at a time, so each edge is tried alone as
    // well as with the other.
    for (const float mode : { 0.0f, 1.0f })
        for (const float ecoute : { 0.0f, 1.0f })
            for (const float forme : { 0.0f, 3.0f, 5.0f, 6.0f })
                for (const auto& bords : { std::pair{ 20.0f, 20000.0f },
                                           std::pair{ 150.0f, 2000.0f },
                                           std::pair{ 150.0f, 20000.0f },
                                           std::pair{ 20.0f, 2000.0f } })
                {
                    ondara::Reglages r = avecBande ({}, bords.first, bords.second);
                    r.mode = mode;
                    r.ecoute = ecoute;
                    r.forme = forme;
                    r.ternaire = forme > 4.0f ? 1.0f : 0.0f;
                    reglages.push_back (r);
                }

    const std::size_t n = 22050;
    Canal lateral (n, 0.0f);

    for (std::size_t t = 0; t < n; t += 2500)
        ajouterCoup (lateral, t, 44100.0);

    Banc b;
    b.hote = { true, 128.0, 3.0, true };

    for (std::size_t nbLateral = 0; nbLateral <= 2; ++nbLateral)
    {
        for (std::size_t nbPrincipal = 1; nbPrincipal <= 2; ++nbPrincipal)
        {
            for (const auto& r : reglages)
            {
                b.reglages = r;
                Canaux principal (nbPrincipal, bruit (n, 61));
                b.jouer (principal, Canaux (nbLateral, lateral));
            }
        }
    }

    // Settings that change at every block, edges sweeping, band mode toggling.
    Canaux principal{ bruit (n * 4, 62), bruit (n * 4, 63) };
    const Canaux lateraux{ Canal (n * 4, 0.25f) };
    b.tailles = { 64 };
    int k = 0;

    for (std::size_t i = 0; i < n * 4; i += 64, ++k)
    {
        b.reglages = reglages[(std::size_t) k % reglages.size()];
        // The low edge climbs from 20 Hz to 3010 Hz in steps of 10, so it also crosses the high
        // one: at k = 199 it is 2010 Hz over a high edge of 2000, with the band on.
        b.reglages.bas = 20.0f + (float) (k % 300) * 10.0f;
        // Seven blocks on, seven off, while the transport below changes every eleven. The two
        // periods, 14 and 22 blocks, drift against each other, so the band switches both while
        // playing and while stopped.
        b.reglages.bande = (k / 7) % 2 == 0 ? 1.0f : 0.0f;
        b.hote.enLecture = (k / 11) % 2 == 0;
        b.jouer (principal, lateraux, i, i + 64);
    }

    EXPECT_EQ (b.allocations, 0u);
}

struct CasPoison
{
    const char* nom;
    ondara::Reglages reglages;
    bool surLeLateral; // otherwise on the main input
    // Written with alternating sign, so an infinity case feeds both +inf and -inf, whose sum is
    // NaN.
    float valeur;
};

class Poison : public ::testing::TestWithParam<CasPoison>
{
};

// After a burst of NaN or infinity the engine gives the same output as one that heard
// silence instead, once the burst has left the look-ahead and the filters have settled.
TEST_P (Poison, LeMoteurSeRetablit)
{
    const auto cas = GetParam();
    const std::size_t n = 44100 * 3;
    const std::size_t debut = 44100 / 2;
    const std::size_t longueur = 300;

    Canaux principal{ bruit (n, 71), bruit (n, 72) };
    Canaux lateral{ Canal (n, 0.0f), Canal (n, 0.0f) };

    for (std::size_t t = 1000; t < n; t += 44100 / 3)
        for (auto& c : lateral)
            ajouterCoup (c, t, 44100.0);

    Canaux principalSain = principal;
    Canaux lateralSain = lateral;

    // All four signals are silenced in the window first, then only the poisoned input gets the
    // burst. The input that is not under test is therefore the same in both runs, and the burst is
    // their only difference.
    for (auto* canaux : { &principal, &lateral, &principalSain, &lateralSain })
        for (auto& c : *canaux)
            for (std::size_t i = debut; i < debut + longueur; ++i)
                c[i] = 0.0f;

    for (auto& c : cas.surLeLateral ? lateral : principal)
        for (std::size_t i = debut; i < debut + longueur; ++i)
            c[i] = (i % 2 == 0) ? cas.valeur : -cas.valeur;

    Banc empoisonne;
    empoisonne.reglages = cas.reglages;
    empoisonne.jouer (principal, lateral);

    Banc sain;
    sain.reglages = cas.reglages;
    sain.jouer (principalSain, lateralSain);

    EXPECT_TRUE (std::isfinite (empoisonne.moteur.niveauDb.load()));
    EXPECT_TRUE (std::isfinite (empoisonne.moteur.gainAffiche.load()));

    // 22050 + 300 + 44100 = 66450: one second after the burst ends, which leaves about a second
    // and a half of signal to compare.
    const std::size_t retabli = debut + longueur + 44100;

    for (std::size_t c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (toutFini (principal[c], retabli));

        for (std::size_t i = retabli; i < n; ++i)
            ASSERT_NEAR (principal[c][i], principalSain[c][i], 1e-4f)
                << "canal " << c << " echantillon " << i;
    }
}

// 3e38 is finite and passes a plain isfinite check, yet doubling it already exceeds the float
// maximum of about 3.4e38, so that case covers an infinity born inside the arithmetic rather than
// received.
INSTANTIATE_TEST_SUITE_P (
    Entrees,
    Poison,
    ::testing::Values (CasPoison{ "tempo_nan", {}, false, NaN },
                       CasPoison{ "tempo_bande_nan", avecBande ({}), false, NaN },
                       CasPoison{ "tempo_bande_inf", avecBande ({}), false, INF },
                       CasPoison{ "tempo_bande_enorme", avecBande ({}), false, 3e38f },
                       CasPoison{ "kick_lateral_nan", reglagesSidechain (true), true, NaN },
                       CasPoison{ "kick_lateral_inf", reglagesSidechain (true), true, INF },
                       CasPoison{ "autre_lateral_inf", reglagesSidechain (false), true, INF },
                       CasPoison{
                           "kick_bande_principal_inf", avecBande (reglagesSidechain (true)), false, INF }),
    NomDuCas{});

// A host that reports nonsense for one block leaves no trace once it talks sense again.
TEST (TempsReel, PositionDeLHoteNonFinie)
{
    // 1e300 stands beside NaN and the infinities because it is finite: a check with isfinite alone
    // would let it through, though no beat can be read from a number that large.
    for (const double mauvais : { (double) NaN, (double) INF, -(double) INF, 1e300 })
    {
        Banc b;
        b.hote = { true, 120.0, mauvais, true };
        Canaux un{ Canal (44100, 1.0f) };
        b.jouer (un, {}, 0, 4410);
        EXPECT_TRUE (std::isfinite (b.moteur.phaseAffichee.load())) << mauvais;

        b.hote.tempo = mauvais;
        b.jouer (un, {}, 4410, 8820);
        EXPECT_EQ (b.moteur.tempoCourant(), 120.0);

        b.hote = { true, 120.0, 2.25, true };
        b.jouer (un, {}, 8820);
        EXPECT_TRUE (toutFini (un[0], 0));
        // Position 2.25 quarter notes, less the look-ahead offset, one cycle per quarter note.
        const double attendue =
            std::fmod (2.25 + (44100.0 - 8820.0) / 22050.0 - 2.0 * (265.0 / 44100.0 - 0.003), 1.0);
        // At 120 BPM a quarter note is 22050 samples, so the last 35280 samples add 1.6 to 2.25.
        // The look-ahead shift is 2 x (0.006009 - 0.003) = 0.006018 quarter notes, which leaves
        // 3.84398, a phase of 0.84398.
        EXPECT_NEAR (b.moteur.phaseAffichee.load(), attendue, 1e-5) << mauvais;
    }
}

TEST (TempsReel, ReglagesNonFinis)
{
    Banc b;
    const float valeurs[] = { NaN, INF, -INF };

    // The bench is kept from one value to the next and for the valid run after the loop, so
    // anything a NaN left in a filter or a smoother would surface there.
    for (const float v : valeurs)
    {
        b.reglages = { v, v, v, v, v, v, v, v, v, v };
        Canaux son{ bruit (8820, 81) };
        const Canaux lateral{ sinus (8820, 60.0, 44100.0, 0.5) };
        b.jouer (son, lateral);
        EXPECT_TRUE (toutFini (son[0], 0));
        EXPECT_TRUE (std::isfinite (b.moteur.gainAffiche.load()));
        EXPECT_TRUE (std::isfinite (b.moteur.phaseAffichee.load()));
    }

    b.reglages = {};
    Canaux un{ Canal (44100, 1.0f) };
    b.jouer (un);
    // The search starts a tenth of a second in because the first 265 outputs are the empty
    // look-ahead, whose zeros would pass for a dip.
    EXPECT_LT (*std::min_element (un[0].begin() + 4410, un[0].end()), 0.01f);
}

// One edge automated to NaN while the other moves: once both are finite again the
// band works again, instead of keeping sections designed at a NaN edge.
TEST (TempsReel, UnBordNonFiniNeGelePasLaBande)
{
    struct Cas
    {
        const char* nom;
        float bas, haut;
    };

    // The finite edge already has the value it gets in the second run, so only the edge that was
    // NaN changes. A change test that looks for a difference above a threshold is false when the
    // old value is NaN, and would keep the old design.
    const Cas cas[] = { { "bas NaN, haut bouge", NaN, 1000.0f }, { "haut NaN, bas bouge", 500.0f, NaN } };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Banc b;
        b.reglages = avecBande ({}, c.bas, c.haut);
        Canaux son{ bruit (4410, 82), bruit (4410, 83) };
        b.jouer (son);

        b.reglages = avecBande ({}, 500.0f, 1000.0f);
        Canaux apres{ bruit (8820, 84), bruit (8820, 85) };
        b.jouer (apres);
        EXPECT_TRUE (toutFini (apres[0], 0));
        EXPECT_TRUE (toutFini (apres[1], 0));
        EXPECT_EQ (b.moteur.bandes().bordBas(), 500.0);
        EXPECT_EQ (b.moteur.bandes().bordHaut(), 1000.0);
    }
}

// The expected counts are 6 ms and 2 ms of the rate, rounded: at 44100 Hz 264.6 becomes 265 and
// 88.2 becomes 88, at 1001 Hz they are 6 and 2.
struct CasTaux
{
    const char* nom;
    double taux;
    int latence;
    int retard; // samples from an envelope trigger to its dip
};

class Taux : public ::testing::TestWithParam<CasTaux>
{
};

TEST_P (Taux, ToutFonctionne)
{
    const auto cas = GetParam();
    Banc b (cas.taux);
    EXPECT_EQ (b.moteur.latence, cas.latence);

    // Tempo: one dip per quarter note at 120 BPM.
    const auto g = b.gains ((std::size_t) (4.0 * cas.taux));
    const auto debuts = debutsCreux (g, (std::size_t) cas.latence + 1);
    ASSERT_GE (debuts.size(), 6u);

    // Each distance is taken from the first dip and not from the previous one, so an error that
    // adds up cycle after cycle goes past the one-sample margin. The margin covers half-sample
    // periods such as 1001 / 2 = 500.5.
    for (std::size_t k = 1; k < debuts.size(); ++k)
        EXPECT_NEAR ((double) (debuts[k] - debuts[0]), (double) k * cas.taux / 2.0, 1.0);

    // Sidechain: a step on the side-chain, the dip after the trigger delay.
    Banc s (cas.taux);
    s.reglages = reglagesSidechain (false);
    s.tailles = { 1, 0, 7 };
    const auto n = (std::size_t) (0.5 * cas.taux);
    const std::size_t coup = n / 2;
    Canal lateral (n, 0.0f);
    // The step stays up to the end, so the single trigger expected below also shows that a held
    // level does not fire again.
    std::fill (lateral.begin() + (std::ptrdiff_t) coup, lateral.end(), 0.5f);
    Canaux un{ Canal (n, 1.0f) };
    s.jouer (un, { lateral, lateral });

    // The first latence outputs are zeros from the empty look-ahead, so the search skips them. At
    // 44100 Hz the hit is at 11025 and the dip must open at 11113, 177 samples before the audio of
    // that instant comes out.
    const auto premier =
        std::find_if (un[0].begin() + cas.latence, un[0].end(), [] (float x) { return x < 1.0f; });
    EXPECT_EQ (premier - un[0].begin(), (std::ptrdiff_t) coup + cas.retard);
    EXPECT_EQ (s.moteur.nbDeclenchements.load(), 1);

    // Kick mode and band mode keep the output finite.
    Banc k (cas.taux);
    k.reglages = avecBande (reglagesSidechain (true));
    Canal coups (n, 0.0f);
    ajouterCoup (coups, n / 4, cas.taux);
    Canaux son{ bruit (n, 91), bruit (n, 92) };
    k.jouer (son, { coups });
    EXPECT_TRUE (toutFini (son[0], 0));
    EXPECT_TRUE (toutFini (son[1], 0));
    EXPECT_GE (k.moteur.nbDeclenchements.load(), 1);
}

INSTANTIATE_TEST_SUITE_P (Extremes,
                          Taux,
                          ::testing::Values (CasTaux{ "t1001", 1001.0, 6, 2 },
                                             CasTaux{ "t44100", 44100.0, 265, 88 },
                                             CasTaux{ "t384000", 384000.0, 2304, 768 }),
                          NomDuCas{});

TEST (TempsReel, NouvellePreparationANouveauTaux)
{
    Banc b;
    b.hote = { true, 140.0, 0.0, true };
    b.reglages = reglagesSidechain (false);
    Canal lateral (22050, 0.0f);
    ajouterCoup (lateral, 100, 44100.0);
    Canaux son{ bruit (22050, 95) };
    b.jouer (son, { lateral });
    ASSERT_EQ (b.moteur.nbDeclenchements.load(), 1);

    b.moteur.preparer (96000.0);
    EXPECT_EQ (b.moteur.tauxTravail(), 96000.0);
    EXPECT_EQ (b.moteur.latence, 576);
    EXPECT_EQ (b.moteur.phaseAffichee.load(), 0.0f);
    EXPECT_EQ (b.moteur.gainAffiche.load(), 1.0f);
    EXPECT_EQ (b.moteur.niveauDb.load(), -100.0f);
    EXPECT_FALSE (b.moteur.sidechainPresent.load());
    // Counted since construction; the tempo survives preparation.
    EXPECT_EQ (b.moteur.nbDeclenchements.load(), 1);
    EXPECT_EQ (b.moteur.tempoCourant(), 140.0);

    // The look-ahead is 576 samples now, and nothing of the old rate's audio is left in it.
    b.taux = 96000.0;
    // Without a host there is no tempo to read, so the dips at the end can only run at the 140
    // kept from before.
    b.hote.presente = false;
    b.reglages = {};
    b.reglages.quantite = 0.0f;
    const Canal entree = bruit (96000, 96);
    Canaux sortie{ entree };
    b.jouer (sortie);

    for (std::size_t i = 0; i < 576; ++i)
        ASSERT_EQ (sortie[0][i], 0.0f) << i;

    // With no depth the path has to be a pure delay, so the bytes are compared: output 576 + i is
    // input i, bit for bit.
    EXPECT_EQ (0, std::memcmp (&sortie[0][576], entree.data(), (entree.size() - 576) * sizeof (float)));

    // The dips run at the kept tempo and the new rate.
    b.reglages.quantite = 100.0f;
    const auto g = b.gains (96000 * 5);
    const auto debuts = debutsCreux (g, 577);
    ASSERT_GE (debuts.size(), 5u);

    // One quarter note at 140 BPM is 96000 x 60 / 140 = 41142.86 samples. The fraction must carry
    // over from dip to dip for the fifth one still to land within a sample.
    for (std::size_t k = 1; k < debuts.size(); ++k)
        EXPECT_NEAR ((double) (debuts[k] - debuts[0]), (double) k * 96000.0 * 60.0 / 140.0, 1.0);
}

// volatile keeps the products at run time, under the mode in force.
float produit (float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

TEST (TempsReel, DenormauxAnnulesPendantLeBlocSeulement)
{
    if (! ondara::SansDenormaux::actif)
        GTEST_SKIP() << "no flush-to-zero control on this processor";

    // 1e-40 lies under the smallest normal float, about 1.2e-38, but is still a denormal, so it is
    // non-zero only while flushing is off. Without this first check the one inside the block would
    // prove nothing.
    ASSERT_NE (produit (1e-30f, 1e-10f), 0.0f);
    {
        const ondara::SansDenormaux garde;
        EXPECT_EQ (produit (1e-30f, 1e-10f), 0.0f);
    }
    EXPECT_NE (produit (1e-30f, 1e-10f), 0.0f);
}

} // namespace
