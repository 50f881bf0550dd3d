// Sidechain mode: what triggers a dip, when the dip starts, and the level meter.

#include "banc_moteur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using namespace banc;

// Every sample count below is computed at this rate, while the tests build Banc without giving
// one, so the bench's default rate has to be the same value.
constexpr double TAUX = 44100.0;

// Rounds to the nearest sample, so a product that lands a hair under a whole number does not lose
// one: 0.004 s is 176.4 samples and gives 176.
std::size_t ech (double secondes)
{
    return (std::size_t) std::lround (secondes * TAUX);
}

// Sample indices (block ends, so exact with blocks of one) at which the counter moved.
std::vector<std::size_t> declenchements (Banc& b, Canaux& principal, const Canaux& lateral)
{
    std::vector<std::size_t> instants;
    // Starts from the current count, so triggers from an earlier run on the same bench are left
    // out.
    int avant = b.moteur.nbDeclenchements.load();

    b.jouer (principal,
             lateral,
             0,
             principal[0].size(),
             [&] (std::size_t fin)
             {
                 const int maintenant = b.moteur.nbDeclenchements.load();

                 // One entry per increment: two triggers in one block give the same index twice,
                 // and the size of the list stays equal to the number of triggers. The test on
                 // inequality relies on a counter that does not go down.
                 for (; avant != maintenant; ++avant)
                     instants.push_back (fin - 1);
             });

    return instants;
}

// Counts the triggers on a fresh engine with a silent main input. The block sizes stay at the
// bench's default, so the count can be relied on but not the instants.
std::size_t nbDeclenchements (bool kick, const Canaux& lateral, float seuil = -24.0f)
{
    Banc b;
    b.reglages = reglagesSidechain (kick);
    b.reglages.seuil = seuil;
    // The main input sets how long the run lasts. Without a lateral channel there is no length to
    // copy, hence the 2 s.
    Canaux principal{ Canal (lateral.empty() ? ech (2.0) : lateral[0].size(), 0.0f) };
    return declenchements (b, principal, lateral).size();
}

TEST (Sidechain, LeSilenceNeDeclencheJamais)
{
    // Zero channels stands for a host that connects no sidechain, which must behave like a silent
    // one.
    for (std::size_t nbCanaux = 0; nbCanaux <= 2; ++nbCanaux)
    {
        for (const bool kick : { true, false })
        {
            Banc b;
            b.reglages = reglagesSidechain (kick);
            b.reglages.seuil = -60.0f;
            const Canaux lateral (nbCanaux, Canal (ech (2.0), 0.0f));
            Canaux principal{ bruit (ech (2.0), 5) };
            // The engine writes its output over the input, so the comparison further down needs a
            // copy taken before the run.
            const auto entree = principal[0];

            EXPECT_TRUE (declenchements (b, principal, lateral).empty()) << nbCanaux << " canaux";
            EXPECT_EQ (b.moteur.niveauDb.load(), -100.0f);
            EXPECT_EQ (b.moteur.phaseAffichee.load(), -1.0f);

            // With no dip the engine is a pure delay: output sample L + i must have the same bits
            // as input sample i. The first L output samples have no input counterpart and are not
            // compared.
            const auto L = (std::size_t) b.moteur.latence;
            EXPECT_EQ (0, std::memcmp (&principal[0][L], &entree[0], (entree.size() - L) * sizeof (float)));
        }
    }
}

struct CasSon
{
    const char* nom;
    bool kick;
    double frequence;
    std::size_t attendus;
};

class SonTenu : public ::testing::TestWithParam<CasSon>
{
};

// The envelope never falls to 60 % of its peak, and a flat envelope is not 1.4 times its value
// 10 ms earlier: one trigger when the tone starts, none while it lasts.
TEST_P (SonTenu, DeclencheUneFoisAuPlus)
{
    const auto cas = GetParam();
    // An amplitude of 0.5 is about -6 dB, well above the -24 dB threshold, so a count of 0 comes
    // from the listening filter and not from a tone that is too quiet.
    const Canal ton = sinus (ech (3.0), cas.frequence, TAUX, 0.5);
    EXPECT_EQ (nbDeclenchements (cas.kick, { ton, ton }), cas.attendus);
}

INSTANTIATE_TEST_SUITE_P (Ecoutes,
                          SonTenu,
                          ::testing::Values (CasSon{ "kick_grave", true, 50.0, 1 },
                                             CasSon{ "autre_aigu", false, 1000.0, 1 },
                                             CasSon{ "autre_grave", false, 50.0, 1 },
                                             // Kick listens below 200 Hz only.
                                             CasSon{ "kick_aigu", true, 3000.0, 0 }),
                          NomDuCas{});

struct CasCoups
{
    bool kick;
    double ecart; // seconds between the two kicks
    std::size_t attendus;
};

class DeuxCoups : public ::testing::TestWithParam<CasCoups>
{
};

// The hold-off is 50 ms for Autre and 90 ms for Kick.
TEST_P (DeuxCoups, DelaiDeGarde)
{
    const auto cas = GetParam();
    Canal lateral (ech (1.0), 0.0f);
    ajouterCoup (lateral, ech (0.1), TAUX);
    // With a gap of 0.06 s the kicks fall on samples 4410 and 7056. The 2646 samples between them
    // exceed 50 ms (2205) but not 90 ms (3969), so the same signal gives two triggers in Autre and
    // one in Kick.
    ajouterCoup (lateral, ech (0.1 + cas.ecart), TAUX);
    EXPECT_EQ (nbDeclenchements (cas.kick, { lateral }), cas.attendus);
}

INSTANTIATE_TEST_SUITE_P (Ecarts,
                          DeuxCoups,
                          ::testing::Values (CasCoups{ false, 0.06, 2 },
                                             CasCoups{ true, 0.06, 1 },
                                             CasCoups{ true, 0.2, 2 }));

// A held bass note keeps the envelope disarmed; a kick landing on it is caught by its
// attack, a click whose high end dies within a millisecond is not.
struct CasAttaque
{
    const char* nom;
    bool kick;
    bool coup; // a kick with a noisy attack, otherwise a lone click
    // Includes the trigger of the bass note itself, so 2 means that the attack was caught as well.
    std::size_t attendus;
};

class AttaqueSurNoteTenue : public ::testing::TestWithParam<CasAttaque>
{
};

// Fifteen whole periods of the 50 Hz bass, so the attack lands on a zero crossing and its height
// does not depend on the note.
constexpr double ATTAQUE = 0.3;

Canal basseEtAttaque (bool coup)
{
    Canal v (ech (0.6), 0.0f);

    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / TAUX;
        // The slow decay leaves about 0.37 of amplitude at the attack, enough for the note to be
        // still held there.
        v[i] = (float) (0.5 * std::sin (2.0 * PI * 50.0 * t) * std::exp (-t));
    }

    const std::size_t debut = ech (ATTAQUE);

    if (coup)
    {
        const Canal souffle = bruit (v.size(), 9, 1.0f);

        for (std::size_t i = debut; i < v.size(); ++i)
        {
            const double t = (double) (i - debut) / TAUX;
            // The cosine starts at its full 0.8, which makes a step, and the noise fades with a 5
            // ms time constant, so its high end outlasts the click's.
            v[i] += (float) (0.8 * std::cos (2.0 * PI * 50.0 * t) * std::exp (-t / 0.03) +
                             0.3 * (double) souffle[i] * std::exp (-t / 0.005));
        }
    }
    else
    {
        v[debut] += 0.8f;
    }

    return v;
}

TEST_P (AttaqueSurNoteTenue, CheminDuCandidat)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages = reglagesSidechain (cas.kick);
    // With blocks of one sample, phases[i] is the phase published after sample i, and fin - 1 is
    // the exact trigger sample. Larger blocks would break both.
    b.tailles = { 1 };
    const Canaux lateral{ basseEtAttaque (cas.coup) };
    Canaux principal{ Canal (lateral[0].size(), 1.0f) };

    std::vector<float> phases;
    std::vector<std::size_t> instants;
    int avant = 0;

    b.jouer (principal,
             lateral,
             0,
             principal[0].size(),
             [&] (std::size_t fin)
             {
                 phases.push_back (b.moteur.phaseAffichee.load());

                 for (; avant != b.moteur.nbDeclenchements.load(); ++avant)
                     instants.push_back (fin - 1);
             });

    // Fatal on a mismatch, because the lines below index the list.
    ASSERT_EQ (instants.size(), cas.attendus);
    EXPECT_LT (instants[0], ech (0.01)); // the bass note itself

    if (cas.attendus == 2)
    {
        // Judged over the 4 ms window that follows the attack, then the dip starts at once.
        const auto fenetre = (std::size_t) std::lround (0.004 * TAUX);
        // The attack is at 13230 and the window lasts 176 samples, so the trigger is expected at
        // 13407, give or take two samples.
        EXPECT_NEAR ((double) instants[1], (double) (ech (ATTAQUE) + fenetre + 1), 2.0);
        // At 2 / TAUX per sample a cycle lasts 22050 samples. The phase is already one step in on
        // the trigger sample, without the 2 ms wait of an ordinary trigger.
        EXPECT_FLOAT_EQ (phases[instants[1]], (float) (2.0 / TAUX));
    }
}

INSTANTIATE_TEST_SUITE_P (Attaques,
                          AttaqueSurNoteTenue,
                          ::testing::Values (CasAttaque{ "kick", true, true, 2 },
                                             CasAttaque{ "clic", true, false, 1 },
                                             // Only Kick mode opens candidates.
                                             CasAttaque{ "autre", false, true, 1 }),
                          NomDuCas{});

TEST (Sidechain, LeCreuxCommence2msApresLeDeclenchement)
{
    Banc b;
    b.reglages = reglagesSidechain (false);
    b.tailles = { 1 };

    const std::size_t n = ech (0.3);
    const std::size_t coup = ech (0.1) + 7;
    Canal lateral (n, 0.0f);
    std::fill (lateral.begin() + (std::ptrdiff_t) coup, lateral.end(), 0.5f);
    Canaux principal{ Canal (n, 1.0f) };

    std::vector<float> phases;
    b.jouer (principal,
             { lateral },
             0,
             n,
             [&] (std::size_t) { phases.push_back (b.moteur.phaseAffichee.load()); });

    // The search skips the first `latence` samples: the delay line has not yet delivered the input
    // there, and its zeros would pass for a dip.
    const auto premier = std::find_if (
        principal[0].begin() + b.moteur.latence, principal[0].end(), [] (float x) { return x < 1.0f; });

    // 2 ms is 88.2 samples, hence 88. The main input is a constant 1, so the first output sample
    // below 1 marks the start of the dip, and the published phase leaves -1 on that same sample.
    EXPECT_EQ (premier - principal[0].begin(), (std::ptrdiff_t) (coup + 88));
    EXPECT_EQ (phases[coup + 87], -1.0f);
    EXPECT_FLOAT_EQ (phases[coup + 88], (float) (2.0 / TAUX));
    EXPECT_EQ (b.moteur.nbDeclenchements.load(), 1);
}

// A 2 s dip ("1/1" at 120 BPM) restarted every 500 ms never gets back up.
TEST (Sidechain, CreuxRelanceAvantDeRemonter)
{
    Banc b;
    b.reglages = reglagesSidechain (false);
    b.reglages.vitesse = 0.0f;

    const std::size_t n = ech (5.0);
    Canal lateral (n, 0.0f);

    // Kicks fall at 2205 + k × 22050. The last one before sample 220500 has k = 9, which makes the
    // ten triggers expected below.
    for (std::size_t t = ech (0.05); t < n; t += ech (0.5))
        ajouterCoup (lateral, t, TAUX);

    Canaux principal{ Canal (n, 1.0f) };
    float phaseMax = -1.0f;
    b.jouer (principal,
             { lateral },
             0,
             n,
             [&] (std::size_t) { phaseMax = std::max (phaseMax, b.moteur.phaseAffichee.load()); });

    EXPECT_EQ (b.moteur.nbDeclenchements.load(), 10);
    // 500 ms of a 2 s dip is a phase of 0.25; the rest is margin for the trigger's delay.
    EXPECT_LT (phaseMax, 0.26f);

    // Starts 50 ms after the first kick, to leave out the full gain that precedes the first dip
    // and the way down into it.
    const auto plusHaut =
        *std::max_element (principal[0].begin() + (std::ptrdiff_t) ech (0.1), principal[0].end());
    EXPECT_LT (plusHaut, 0.55f);
}

struct CasNiveau
{
    const char* nom;
    bool sidechain;
    std::size_t nbCanaux;
    float attendu;
};

class Niveau : public ::testing::TestWithParam<CasNiveau>
{
};

TEST_P (Niveau, MesureDuLateral)
{
    const auto cas = GetParam();
    Banc b;
    b.reglages = reglagesSidechain (false);
    b.reglages.mode = cas.sidechain ? 1.0f : 0.0f;
    const Canaux lateral (cas.nbCanaux, sinus (ech (1.0), 1000.0, TAUX, 0.5));
    Canaux principal{ Canal (ech (1.0), 0.0f) };
    b.jouer (principal, lateral);

    // A sine of amplitude 0.5 peaks at 20 × log10 (0.5) = -6.02 dB. Tempo mode shows the -100
    // floor even with a loud lateral input.
    EXPECT_NEAR (b.moteur.niveauDb.load(), cas.attendu, 0.05f);
    // Presence follows the channel count and not the mode, so it is true in the tempo case too.
    EXPECT_EQ (b.moteur.sidechainPresent.load(), cas.nbCanaux > 0);
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          Niveau,
                          ::testing::Values (CasNiveau{ "sidechain", true, 2, -6.02f },
                                             CasNiveau{ "tempo", false, 2, -100.0f },
                                             CasNiveau{ "sans_lateral", true, 0, -100.0f }),
                          NomDuCas{});

TEST (Sidechain, LeNiveauRetombeDeDixPourCentParBloc)
{
    Banc b;
    b.reglages = reglagesSidechain (false);
    b.tailles = { 256 };
    Canaux lateral{ sinus (ech (0.5), 1000.0, TAUX, 0.5) };
    Canaux principal{ Canal (lateral[0].size(), 0.0f) };
    b.jouer (principal, lateral);
    const float avant = b.moteur.niveauDb.load();

    Canaux silence{ Canal (256, 0.0f) };
    b.bloc (principal, silence, 0, 256);
    // One silent block multiplies the held level by 0.9, a drop of about 0.92 dB, whatever value
    // the tone left.
    EXPECT_NEAR (b.moteur.niveauDb.load(), avant + 20.0f * std::log10 (0.9f), 1e-4f);

    // 200 more blocks would take off some 183 dB, far past the floor, so the meter must settle on
    // exactly -100.
    for (int i = 0; i < 200; ++i)
        b.bloc (principal, silence, 0, 256);

    EXPECT_EQ (b.moteur.niveauDb.load(), -100.0f);
}

} // namespace
