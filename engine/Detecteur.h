#pragma once

// The side-chain trigger detector: turns side-chain samples into dip triggers.
// An envelope with arming and hold-off gives one trigger per hit; in Kick mode a
// second path confirms sharp attacks by their high-frequency content, so that a
// kick landing on a still-decaying envelope is not missed.

#include "Biquad.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ondara
{

class Detecteur
{
public:
    enum class Declenchement
    {
        aucun,
        enveloppe, // the envelope rule fired
        candidat   // a candidate attack was confirmed, 4 ms after it began
    };

    Detecteur();

    // Sizes the rings and resets every field for the working rate.
    void preparer (double taux);

    // Settings of one block, from the raw `seuil` (dB) and `ecoute` values.
    void regler (float seuil, float ecoute, double taux) noexcept;

    // One side-chain sample (0 to 2 channels; none feeds the detector zeros).
    Declenchement traiter (const float* const* lateral, int nbLateral, int indice) noexcept;

    // Level meter for the end of a block in which the detector ran on side-chain channels.
    float mesurerNiveauDb() noexcept;

    void debutBloc() noexcept { maxBloc = 0.0f; }

    // Clears whatever non-finite input left behind; finite state is never touched.
    void assainir() noexcept;

    int longueurFenetre() const noexcept { return fenetre; }

private:
    static constexpr int NB_CASES = 48;
    static constexpr int CASES_RECENTES = 3;

    // Settings of the current block.
    float seuilLineaire = 1.0f;
    bool kick = true;
    std::int64_t attente = 0;

    bool arme = true;
    float enveloppe = 0.0f;
    float niveauMesure = 0.0f;
    float crete = 0.0f;
    float creux = 0.0f;
    int maintien = 0;
    int dureeMaintien = 0;
    std::vector<float> historique;
    int indiceHistorique = 0;
    Biquad passeHaut[2];
    std::array<float, NB_CASES> cases{};
    float crueCase = 0.0f;
    float reference = 0.0f;
    int indiceCase = 0;
    int dansCase = 0;
    int longueurCase = 1;
    std::vector<float> energies;
    float energie = 0.0f;
    float energieAvant = 0.0f;
    float energieApres = 0.0f;
    float pointeAttaque = 0.0f;
    float energieQueue = 0.0f;
    int indiceEnergie = 0;
    int compteCandidat = -1;
    int fenetre = 1;
    int premiereMs = 1;
    int nbQueue = 0;
    std::int64_t depuisDeclenchement = std::int64_t (1) << 30;
    Biquad passeBas[2];
    float relachement = 0.0f;

    // Largest detector value of the current block, for the meter.
    float maxBloc = 0.0f;
};

} // namespace ondara
