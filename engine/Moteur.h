#pragma once

// The ducking engine: dip cycle, side-chain detector, band split and look-ahead.
// Free of any framework code: the processor hands it raw channel pointers, the
// host's position and the raw parameter values once per block.

#include "BandeTrois.h"
#include "Detecteur.h"

#include "../shapes/FormePerso.h"
#include "EnLigne.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ondara
{

class FormePerso;

// What the host said about its transport for this block.
struct InfosHote
{
    bool presente = false; // a play head returned a position
    double tempo = 120.0;  // BPM (120 when the position carries none)
    double noire = 0.0;    // position in quarter notes, when `noireConnue`
    bool enLecture = false;
    // The position gave a quarter-note position, or one could be derived from it.
    // Without one the phase runs on instead of jumping to 0 at every block.
    bool noireConnue = false;
    // The position is that of the audio as it will be heard: the host has already
    // compensated the reported latency, which the offset must then leave out.
    bool positionEntendue = false;
};

// Raw parameter values, read once per block, in the host's parameter order.
struct Reglages
{
    float quantite = 100.0f;
    float forme = 0.0f;
    float vitesse = 2.0f;
    float ternaire = 0.0f;
    float mode = 0.0f;
    float seuil = -24.0f;
    float ecoute = 0.0f;
    float bande = 0.0f;
    float bas = 20.0f;
    float haut = 150.0f;
};

class Moteur
{
public:
    Moteur();

    // Display values, written by the audio thread at the end of each block.
    std::atomic<float> phaseAffichee{ 0.0f };
    std::atomic<float> gainAffiche{ 1.0f };
    std::atomic<float> niveauDb{ -100.0f };
    std::atomic<int> nbDeclenchements{ 0 };
    std::atomic<bool> sidechainPresent{ false };

    // The user shape sampled at x = i / 1024; each entry is read and written whole.
    std::array<std::atomic<float>, 1025> tablePerso;

    // Look-ahead in samples (6 ms at the working rate).
    int latence = 0;

    // Sizes and resets everything for `taux` (already validated: above 1000 Hz).
    void preparer (double taux);

    // Rewrites tablePerso from a normalised shape; safe while the audio thread reads it.
    void definirFormePerso (const FormePerso& forme) noexcept;

    // One block: main channels processed in place (1 or 2), side-chain channels read
    // (0 to 2). Never allocates, locks or waits.
    void traiter (float* const* principal,
                  int nbPrincipal,
                  const float* const* lateral,
                  int nbLateral,
                  int nbEchantillons,
                  const InfosHote& hote,
                  const Reglages& reglages) noexcept;

    double tauxTravail() const noexcept { return taux; }

    // Sets both band edges (Hz) and designs the crossover for them; filter states are kept.
    void reglerBande (double bas, double haut) noexcept;

    // Read-only views for tests and diagnostics.
    double tempoCourant() const noexcept { return tempo; }
    double phaseCycle() const noexcept { return phaseTempo; }
    const BandeTrois& bandes() const noexcept { return bande; }

    // Level of shape `indice` (0..5 presets, 6 the user table) at position p of a dip:
    // one sample of what the sample loop works out a run at a time.
    float niveauForme (int indice, double p) const noexcept;

private:
    // What stays fixed over one block's sample loop.
    struct Bloc
    {
        float* const* principal;
        int nbPrincipal;
        const float* const* lateral;
        int nbLateral;
        int nbEchantillons;
        int forme;
        float profondeur;
        double increment;
    };

    // The sample loop, one copy per mode so that the per-sample path tests nothing it need not.
    template <bool SIDECHAIN, bool EN_BANDE>
    float boucle (const Bloc& bloc) noexcept;
    template <bool EN_BANDE>
    void appliquer (int canal, float* echantillons, const float* gains, int nombre) noexcept;
    void retardSeul (const Bloc& bloc) noexcept;
    template <bool POSITIONS>
    void avancerCycle (float* positions, int nombre, double increment) noexcept;
    // The gain target at each position of a run, the shape chosen once for the run;
    // `HORS`: positions past the dip's end (HORS_CREUX) have no dip.
    template <bool HORS>
    void
    remplirCibles (int indice, const float* x, float* cibles, int nombre, float profondeur) const noexcept;
    float niveauPerso (float x) const noexcept;
    void retarder (int canal, float* echantillons, int nombre) noexcept;
    template <typename Morceau>
    void parMorceaux (int nombre, Morceau&& piece) const noexcept;

    void assainir (bool lateral, bool enBande) noexcept;

    double taux = 48000.0;
    int indiceEcriture = 0;
    int retardDeclenchement = 0;
    int compteRebours = -1;
    std::vector<float> retards[2];
    double phaseTempo = 0.0;
    double tempo = 120.0;
    double phaseCreux = 1.0;
    Detecteur detecteur;
    float gainLisse = 1.0f;
    float derniereCible = 1.0f; // target of the last sample, to see the smoothing stall
    float coefLissage = 0.0f;
    BandeTrois bande;
};

ONDARA_EN_LIGNE float Moteur::niveauPerso (float x) const noexcept
{
    // Written so that a NaN lands on the first entry.
    const float q = 1024.0f * (x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f);
    const int i = (int) q;

    if (i >= 1024)
        return tablePerso[1024].load (std::memory_order_relaxed);

    const float a = tablePerso[(size_t) i].load (std::memory_order_relaxed);
    const float b = tablePerso[(size_t) i + 1].load (std::memory_order_relaxed);
    return a + (b - a) * (q - (float) i);
}

ONDARA_EN_LIGNE float Moteur::niveauForme (int indice, double p) const noexcept
{
    const float x = (float) p;
    return indice != 6 ? courbe (indice, x) : niveauPerso (x);
}

} // namespace ondara
