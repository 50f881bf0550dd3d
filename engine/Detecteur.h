#pragma once

// The side-chain trigger detector: turns side-chain samples into dip triggers.
// An envelope with arming and hold-off gives one trigger per hit; in Kick mode a
// second path confirms sharp attacks by their high-frequency content, so that a
// kick landing on a still-decaying envelope is not missed.

#include "EnLigne.h"
#include "PaireBiquad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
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

    // Filters `nombre` side-chain samples from `debut` (0 to 2 channels; none feeds the
    // detector zeros) into their detector and high-frequency values.
    void filtrer (
        const float* const* lateral, int nbLateral, int debut, int nombre, float* det, float* hf) noexcept;

    // One sample of the detector, from the values `filtrer` gave for it.
    Declenchement etape (float det, float hf) noexcept;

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
    int tailleHistorique = 1;
    int indiceHistorique = 0;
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
    PaireBiquad filtres[2];
    float relachement = 0.0f;

    // Largest detector value of the current block, for the meter.
    float maxBloc = 0.0f;
};

// The side-chain filters over a run of samples: each sample's detector value (the
// largest over the channels, 0 without channels) and high-frequency value. Run
// ahead of the state machine, channel by channel, so that the per-sample loop
// tests no setting and no channel count.
inline void Detecteur::filtrer (
    const float* const* lateral, int nbLateral, int debut, int nombre, float* det, float* hf) noexcept
{
    std::fill (det, det + nombre, 0.0f);
    std::fill (hf, hf + nombre, 0.0f);

    for (int c = 0; c < nbLateral; ++c)
    {
        const float* entree = lateral[c] + debut;
        PaireBiquad& paire = filtres[c];

        // A NaN never wins a comparison, so it cannot enter the maxima.
        const auto passe = [&] (auto grave)
        {
            paire.traiterSerie (entree,
                                nombre,
                                [&] (int i, float x, double l, double h)
                                {
                                    const float valeur = grave ? (float) std::abs (l) : std::abs (x);
                                    const float haute = (float) std::abs (h);

                                    if (valeur > det[i])
                                        det[i] = valeur;

                                    if (haute > hf[i])
                                        hf[i] = haute;
                                });
        };

        if (kick)
            passe (std::true_type{});
        else
            passe (std::false_type{});
    }
}

// Inline: the engine runs it once per sample.
ONDARA_EN_LIGNE Detecteur::Declenchement Detecteur::etape (float det, float hf) noexcept
{
    // High-frequency reference, refreshed once per bin; the newest bins are left out so
    // that an attack is not compared with itself.
    crueCase = std::max (crueCase, hf);

    if (++dansCase >= longueurCase)
    {
        cases[(size_t) indiceCase] = crueCase;
        indiceCase = (indiceCase + 1) % NB_CASES;
        crueCase = 0.0f;
        dansCase = 0;
        reference = 0.0f;

        // The oldest bins start at the ring index; taken in two runs, without wrapping.
        const int fin = indiceCase + NB_CASES - CASES_RECENTES;

        for (int k = indiceCase; k < std::min (fin, NB_CASES); ++k)
            reference = std::max (reference, cases[(size_t) k]);

        for (int k = 0; k < fin - NB_CASES; ++k)
            reference = std::max (reference, cases[(size_t) k]);
    }

    const bool transitoire = hf > 0.003f && hf > 3.0f * reference;

    // Instant attack, hold, then exponential release.
    if (det >= enveloppe)
    {
        enveloppe = det;
        maintien = dureeMaintien;
    }
    else if (maintien > 0)
    {
        --maintien;
    }
    else
    {
        enveloppe *= relachement;
    }

    maxBloc = std::max (maxBloc, det);
    ++depuisDeclenchement;

    // One hit, one trigger: re-armed once the envelope has fallen well below its peak.
    if (arme)
    {
        creux = std::min (creux, enveloppe);
    }
    else
    {
        crete = std::max (crete, enveloppe);

        if (depuisDeclenchement >= attente && 0.6f * crete > enveloppe)
        {
            arme = true;
            creux = enveloppe;
        }
    }

    // The envelope 10 ms back.
    const float precedent = historique[(size_t) indiceHistorique];
    historique[(size_t) indiceHistorique] = enveloppe;

    if (++indiceHistorique >= tailleHistorique)
        indiceHistorique = 0;

    const bool regle =
        arme && enveloppe >= seuilLineaire && enveloppe >= 1.5f * creux && enveloppe >= 1.4f * precedent;

    // Running energy of the last 4 ms.
    const float e = det * det;
    energie += e - energies[(size_t) indiceEnergie];
    energies[(size_t) indiceEnergie] = e;

    if (++indiceEnergie >= fenetre)
        indiceEnergie = 0;

    // A candidate attack is judged on the 4 ms that follow it.
    bool confirme = false;

    if (compteCandidat >= 0)
    {
        energieApres += e;

        if (fenetre - compteCandidat < premiereMs)
        {
            pointeAttaque = std::max (pointeAttaque, hf);
        }
        else
        {
            energieQueue += hf * hf;
            ++nbQueue;
        }

        if (--compteCandidat == -1)
        {
            confirme =
                energieApres >= energieAvant && enveloppe >= seuilLineaire &&
                energieQueue >= (float) std::max (1, nbQueue) * 0.0009f * pointeAttaque * pointeAttaque;
        }
    }
    else if (kick && transitoire && enveloppe >= seuilLineaire && depuisDeclenchement >= attente)
    {
        compteCandidat = fenetre;
        energieAvant = std::max (energie, 0.0f);
        energieApres = 0.0f;
        pointeAttaque = hf;
        energieQueue = 0.0f;
        nbQueue = 0;
    }

    if ((regle || confirme) && depuisDeclenchement >= attente)
    {
        arme = false;
        depuisDeclenchement = 0;
        crete = enveloppe;
        compteCandidat = -1;
        return regle ? Declenchement::enveloppe : Declenchement::candidat;
    }

    return Declenchement::aucun;
}

} // namespace ondara
