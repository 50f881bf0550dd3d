// The engine's output, bit for bit: each configuration of the table is played
// through ondara::Moteur and everything it writes (samples and display values) is
// hashed. The expected hashes are those of the plain engine before any speed work,
// so that a faster path which changes a single bit fails here. Built twice: with
// the SIMD steps and with the scalar path alone (ONDARA_SCALAIRE), same table.
//
// No case lets a playing host position move the phase: how the play head is read
// is not the engine's arithmetic, and the table must not depend on it.

#include "banc_moteur.h"
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using namespace banc;

// FNV-1a over 32-bit words. Every NaN counts as one value: which NaN payload an
// operation passes on is not the arithmetic this test guards.
class Empreinte
{
public:
    void ajouter (std::uint32_t mot)
    {
        for (int octet = 0; octet < 4; ++octet)
        {
            valeur ^= (mot >> (8 * octet)) & 0xffu;
            valeur *= 0x100000001b3ull;
        }
    }

    void ajouter (float x)
    {
        std::uint32_t mot = 0x7fc00000u;

        if (! std::isnan (x))
            std::memcpy (&mot, &x, sizeof mot);

        ajouter (mot);
    }

    std::uint64_t valeur = 0xcbf29ce484222325ull;
};

// A deterministic noise that depends on no library's distributions.
class Alea
{
public:
    explicit Alea (std::uint32_t graine) : etat (graine) {}

    // Uniform in [-1, 1).
    float suivant()
    {
        etat ^= etat << 13;
        etat ^= etat >> 17;
        etat ^= etat << 5;
        return (float) (etat >> 8) / 8388608.0f - 1.0f;
    }

private:
    std::uint32_t etat;
};

enum class Bandes
{
    aucune,
    basSeul,   // lower edge only: everything above it dips
    hautSeul,  // upper edge only: everything below it dips
    deux,      // the band between both edges
    auxBouts,  // band switch on, both edges at the end of their travel: whole sound
    serrees,   // edges closer than an octave: the upper one is pushed up
    auNyquist, // upper edge above 0.45 x rate
};

enum class Jeu
{
    fixe,
    automatise, // settings change from block to block (mode, band, edges, depth, shape)
    fautes,     // NaN and infinity bursts on the main and side-chain inputs
};

struct Cas
{
    std::string nom;
    double taux;
    bool sidechain;
    int forme;
    Bandes bandes;
    int nbPrincipal;
    int nbLateral;
    std::vector<int> tailles;
    std::uint64_t attendue;
    bool kick = true;
    float quantite = 100.0f;
    float vitesse = 2.0f;
    bool ternaire = false;
    float seuil = -24.0f;
    double tempoHote = 0.0; // 0: no play head; otherwise a stopped transport at this tempo
    Jeu jeu = Jeu::fixe;
};

// A failing case is named, not dumped byte by byte.
void PrintTo (const Cas& c, std::ostream* os)
{
    *os << c.nom;
}

void reglerBandes (ondara::Reglages& r, Bandes b)
{
    r.bande = b == Bandes::aucune ? 0.0f : 1.0f;

    switch (b)
    {
        case Bandes::aucune:
        case Bandes::auxBouts:
            r.bas = 20.0f;
            r.haut = 20000.0f;
            break;
        case Bandes::basSeul:
            r.bas = 180.0f;
            r.haut = 20000.0f;
            break;
        case Bandes::hautSeul:
            r.bas = 20.0f;
            r.haut = 900.0f;
            break;
        case Bandes::deux:
            r.bas = 150.0f;
            r.haut = 2000.0f;
            break;
        case Bandes::serrees:
            r.bas = 5000.0f;
            r.haut = 6000.0f;
            break;
        case Bandes::auNyquist:
            r.bas = 300.0f;
            r.haut = 19000.0f;
            break;
    }
}

ondara::Reglages reglagesDe (const Cas& c)
{
    ondara::Reglages r;
    r.quantite = c.quantite;
    r.forme = (float) c.forme;
    r.vitesse = c.vitesse;
    r.ternaire = c.ternaire ? 1.0f : 0.0f;
    r.mode = c.sidechain ? 1.0f : 0.0f;
    r.seuil = c.seuil;
    r.ecoute = c.kick ? 0.0f : 1.0f;
    reglerBandes (r, c.bandes);
    return r;
}

// Settings of block k in an automated run: every switch and edge moves at its own pace.
void automatiser (ondara::Reglages& r, int k)
{
    r.mode = (k / 11) % 2 == 0 ? 1.0f : 0.0f;
    r.ecoute = (k / 5) % 3 == 0 ? 1.0f : 0.0f;
    r.forme = (float) (k % 7);
    r.quantite = (float) ((k * 13) % 101);
    r.bande = (k / 7) % 4 == 3 ? 0.0f : 1.0f;
    r.bas = (k / 9) % 3 == 0 ? 20.0f : 20.0f + (float) ((k * 37) % 400);
    r.haut = (k / 13) % 3 == 0 ? 20000.0f : 150.0f + (float) ((k * 211) % 8000);
    r.vitesse = (float) ((k / 17) % 5);
}

constexpr double DUREE = 1.2; // seconds per case

// Main: a low tone, a bright tone and noise, different on each channel.
Canaux principalDe (double taux, int nb)
{
    const auto n = (std::size_t) (DUREE * taux);
    Canaux canaux;
    Alea alea (0x1234567u);

    for (int c = 0; c < nb; ++c)
    {
        Canal v (n);

        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / taux;
            v[i] = (float) (0.4 * std::sin (2.0 * PI * (55.0 + 3.0 * c) * t) +
                            0.1 * std::sin (2.0 * PI * 3100.0 * t + c)) +
                   0.05f * alea.suivant();
        }

        canaux.push_back (std::move (v));
    }

    return canaux;
}

// Side-chain: kicks that land on a bass line (some only its attack can reveal), a
// lone click, and on the second channel hi-hat-like noise bursts.
Canaux lateralDe (double taux, int nb)
{
    const auto n = (std::size_t) (DUREE * taux);
    Canaux canaux;
    Alea alea (0xbeefu);

    for (int c = 0; c < nb; ++c)
    {
        Canal v = sinus (n, 70.0, taux, 0.08);

        for (const double debut : { 0.05, 0.33, 0.40, 0.71, 0.95 })
            ajouterCoup (v, (std::size_t) (debut * taux), taux, 0.9 - 0.2 * c, 50.0 + 10.0 * c);

        v[(std::size_t) (0.6 * taux)] += 0.7f;

        if (c == 1)
            for (const double debut : { 0.2, 0.55, 0.85 })
                for (std::size_t i = 0; i < (std::size_t) (0.01 * taux); ++i)
                    v[(std::size_t) (debut * taux) + i] += 0.3f * alea.suivant();

        canaux.push_back (std::move (v));
    }

    return canaux;
}

// Non-finite bursts, after which the engine must come back to finite output.
void ajouterFautes (Canaux& principal, Canaux& lateral, double taux)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (auto& v : principal)
    {
        v[(std::size_t) (0.30 * taux)] = nan;
        v[(std::size_t) (0.61 * taux)] = inf;
    }

    for (auto& v : lateral)
    {
        v[(std::size_t) (0.45 * taux)] = -inf;
        v[(std::size_t) (0.80 * taux)] = nan;
    }
}

std::uint64_t jouer (const Cas& c)
{
    Banc b (c.taux);
    b.tailles = c.tailles;
    b.reglages = reglagesDe (c);

    if (c.tempoHote > 0.0)
    {
        b.hote.presente = true;
        b.hote.tempo = c.tempoHote;
    }

    Canaux principal = principalDe (c.taux, c.nbPrincipal);
    Canaux lateral = lateralDe (c.taux, c.nbLateral);

    if (c.jeu == Jeu::fautes)
        ajouterFautes (principal, lateral, c.taux);

    Empreinte e;
    std::size_t debutBloc = 0;
    int k = 0;

    b.jouer (principal,
             lateral,
             0,
             principal[0].size(),
             [&] (std::size_t fin)
             {
                 for (std::size_t i = debutBloc; i < fin; ++i)
                     for (const auto& canal : principal)
                         e.ajouter (canal[i]);

                 debutBloc = fin;
                 e.ajouter (b.moteur.phaseAffichee.load());
                 e.ajouter (b.moteur.gainAffiche.load());
                 e.ajouter (b.moteur.niveauDb.load());
                 e.ajouter ((std::uint32_t) b.moteur.nbDeclenchements.load());
                 e.ajouter ((std::uint32_t) b.moteur.sidechainPresent.load());

                 if (c.jeu == Jeu::automatise)
                     automatiser (b.reglages, ++k);
             });

    EXPECT_EQ (b.allocations, 0u);
    return e.valeur;
}

const std::vector<int> B512{ 512 };
const std::vector<int> B64{ 64 };
const std::vector<int> MELANGE{ 1, 97, 2048, 0, 333, 64, 3, 1024, 65 };

class Empreintes : public ::testing::TestWithParam<Cas>
{
};

TEST_P (Empreintes, SortieIdentiqueAuBitPres)
{
    const Cas& c = GetParam();
    const std::uint64_t obtenue = jouer (c);
    EXPECT_EQ (obtenue, c.attendue) << "empreinte obtenue : 0x" << std::hex << obtenue;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Moteur, Empreintes, ::testing::Values (
    // Tempo, every shape, whole sound.
    Cas{ "TempoClassique", 48000.0, false, 0, Bandes::aucune, 2, 0, B512, 0x9289b3f3d3d8a47ull },
    Cas{ "TempoCourt", 48000.0, false, 1, Bandes::aucune, 2, 0, B64, 0x145262fd30a5a37eull },
    Cas{ "TempoLong", 44100.0, false, 2, Bandes::aucune, 2, 0, MELANGE, 0x88a6231e56a6aa78ull },
    Cas{ "TempoDoux", 48000.0, false, 3, Bandes::aucune, 1, 0, B512, 0x986c0fa6c820386cull },
    Cas{ "TempoRampe", 96000.0, false, 4, Bandes::aucune, 2, 0, B64, 0x60b987227f49107eull },
    Cas{ "TempoPorte", 48000.0, false, 5, Bandes::aucune, 2, 0, MELANGE, 0xf5a6cf8094aec057ull },
    Cas{ "TempoPerso", 44100.0, false, 6, Bandes::aucune, 2, 0, B512, 0x25487568cbd55a73ull },
    Cas{ "TempoPersoMono", 22050.0, false, 6, Bandes::aucune, 1, 0, MELANGE, 0x26479bd8abd642afull },
    Cas{ "TempoTernaireHote97", 48000.0, false, 0, Bandes::aucune, 2, 0, B512, 0xf2954e8955cbc5e4ull, true, 70.0f, 3.0f, true, -24.0f, 97.0 },
    Cas{ "TempoUnSurUnHote180", 44100.0, false, 3, Bandes::aucune, 1, 0, B64, 0xa4684af4d5503e8aull, true, 100.0f, 0.0f, false, -24.0f, 180.0 },
    Cas{ "TempoQuantiteNulle", 48000.0, false, 0, Bandes::aucune, 2, 0, MELANGE, 0xc7709dd3223fa21dull, true, 0.0f },
    Cas{ "TempoQuantiteNulleMono", 44100.0, false, 0, Bandes::aucune, 1, 0, B64, 0xe55baa81a9f1dddcull, true, 0.0f },
    // Tempo, band split.
    Cas{ "TempoBandeDeux", 48000.0, false, 0, Bandes::deux, 2, 0, B512, 0x2dec162d4f203bd3ull },
    Cas{ "TempoBandeDeux64", 48000.0, false, 0, Bandes::deux, 2, 0, B64, 0x615b042abea235b4ull },
    Cas{ "TempoBandeDeuxMono", 48000.0, false, 0, Bandes::deux, 1, 0, B512, 0x938c1b195a43d761ull },
    Cas{ "TempoBandeBasSeul", 44100.0, false, 3, Bandes::basSeul, 2, 0, MELANGE, 0xe4d0a7b108c6d011ull },
    Cas{ "TempoBandeHautSeul", 96000.0, false, 4, Bandes::hautSeul, 2, 0, B64, 0xb174041028842739ull },
    Cas{ "TempoBandeAuxBouts", 48000.0, false, 0, Bandes::auxBouts, 2, 0, B512, 0x9289b3f3d3d8a47ull },
    Cas{ "TempoBandeSerrees", 48000.0, false, 5, Bandes::serrees, 2, 0, MELANGE, 0xa43608dd0b5f0cdcull },
    Cas{ "TempoBandeAuNyquist", 32000.0, false, 6, Bandes::auNyquist, 1, 0, B512, 0x2b76b47fc7264294ull },
    Cas{ "TempoBandeQuantiteNulle", 48000.0, false, 0, Bandes::deux, 2, 0, B512, 0x7e389a5e326a5c97ull, true, 0.0f },
    // Sidechain, whole sound.
    Cas{ "KickStereo", 48000.0, true, 0, Bandes::aucune, 2, 2, B512, 0x7bb8e077ba26afc4ull },
    Cas{ "KickStereo64", 48000.0, true, 0, Bandes::aucune, 2, 2, B64, 0x58b9d935a36f7043ull },
    Cas{ "KickMelange", 44100.0, true, 1, Bandes::aucune, 2, 2, MELANGE, 0xa6dc7f18f0910294ull },
    Cas{ "KickMono", 48000.0, true, 0, Bandes::aucune, 1, 2, B512, 0x235545a46a7bac5eull },
    Cas{ "KickLateralMono", 96000.0, true, 2, Bandes::aucune, 2, 1, B64, 0x15f543768dda2678ull },
    Cas{ "KickSansLateral", 48000.0, true, 0, Bandes::aucune, 2, 0, B512, 0x8e814b7e31124adull },
    Cas{ "KickSeuilBas", 44100.0, true, 6, Bandes::aucune, 2, 2, B512, 0x817f5767dc07f9d6ull, true, 100.0f, 0.0f, false, -45.0f },
    Cas{ "KickSeuilHaut", 22050.0, true, 3, Bandes::aucune, 1, 1, MELANGE, 0x2af70e350699aed1ull, true, 60.0f, 4.0f, true, -6.0f },
    Cas{ "AutreStereo", 48000.0, true, 0, Bandes::aucune, 2, 2, B512, 0xf6b77be687eb6b22ull, false },
    Cas{ "AutreStereo64", 48000.0, true, 5, Bandes::aucune, 2, 2, B64, 0xa6bc67d0c3c56143ull, false },
    Cas{ "AutreMono", 44100.0, true, 4, Bandes::aucune, 1, 1, MELANGE, 0xe8135672c2b83d28ull, false },
    Cas{ "AutreHote140", 96000.0, true, 6, Bandes::aucune, 2, 2, B512, 0xa0e226e45277b59eull, false, 100.0f, 1.0f, false, -30.0f, 140.0 },
    // Sidechain, band split.
    Cas{ "KickBandeDeux", 48000.0, true, 0, Bandes::deux, 2, 2, B512, 0x9393ec174c3f0201ull },
    Cas{ "KickBandeDeux64", 48000.0, true, 0, Bandes::deux, 2, 2, B64, 0x988dc07174d2820eull },
    Cas{ "KickBandeDeuxMono", 48000.0, true, 0, Bandes::deux, 1, 2, B512, 0xcb2ba78a8d5dcb2full },
    Cas{ "KickBandeBasSeul", 44100.0, true, 2, Bandes::basSeul, 2, 1, MELANGE, 0x51f296ae13f340dcull },
    Cas{ "AutreBandeHautSeul", 48000.0, true, 6, Bandes::hautSeul, 2, 2, B64, 0x798d006498c9a80aull, false },
    Cas{ "AutreBandeSerreesMono", 96000.0, true, 1, Bandes::serrees, 1, 2, B512, 0x809610ad966ae903ull, false },
    Cas{ "KickBandeAuNyquist", 32000.0, true, 3, Bandes::auNyquist, 2, 2, MELANGE, 0x2e95322a7fefdb2eull },
    // Settings moving from block to block, and non-finite input.
    Cas{ "Automatise", 48000.0, false, 0, Bandes::deux, 2, 2, MELANGE, 0xea8bfa4a59bfd2eaull, true, 100.0f, 2.0f, false, -30.0f, 0.0, Jeu::automatise },
    Cas{ "AutomatiseMono", 44100.0, true, 0, Bandes::deux, 1, 1, B64, 0x7cb0b4f4e0df3aa8ull, true, 100.0f, 2.0f, false, -30.0f, 0.0, Jeu::automatise },
    Cas{ "FautesKickBande", 48000.0, true, 0, Bandes::deux, 2, 2, B512, 0xeada88dd717c2bcbull, true, 100.0f, 2.0f, false, -24.0f, 0.0, Jeu::fautes },
    Cas{ "FautesTempo", 44100.0, false, 6, Bandes::aucune, 2, 2, MELANGE, 0x2305c6a7ecdbd221ull, true, 100.0f, 2.0f, false, -24.0f, 0.0, Jeu::fautes },
    Cas{ "FautesAutreMono", 48000.0, true, 3, Bandes::basSeul, 1, 2, B64, 0x4d083201a72ed3ebull, false, 100.0f, 2.0f, false, -24.0f, 0.0, Jeu::fautes }),
    NomDuCas{});
// clang-format on

} // namespace
