#pragma once

// The side-chain trigger detector: turns side-chain samples into dip triggers.
// An envelope with arming and hold-off gives one trigger per hit; in Kick mode a
// second path confirms sharp attacks by their high-frequency content, so that a
// kick landing on a still-decaying envelope is not missed.

#include "EnLigne.h"
#include "FiltresLateraux.h"
#include "PaireBiquad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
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

    // A trigger and the sample of the run it fell on.
    struct Evenement
    {
        int indice;
        Declenchement type;
    };

    // The detector over a run of samples, from the values `filtrer` gave for them;
    // writes each trigger to `evenements` (room for `nombre`) and returns how many.
    int detecter (const float* det, const float* hf, int nombre, Evenement* evenements) noexcept;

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
    float seuilBrut = std::numeric_limits<float>::quiet_NaN(); // the `seuil` behind seuilLineaire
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
#if ONDARA_SSE2
    // Both channels of a stereo side-chain at once; the loop below is its scalar meaning.
    if (nbLateral == 2)
    {
        filtrerDeuxCanaux (
            filtres[0], filtres[1], kick, lateral[0] + debut, lateral[1] + debut, nombre, det, hf);
        return;
    }
#endif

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

// Inline: the engine runs it once per run. The state is copied into locals for the
// run: kept in members, every store into the rings could alias them and force a
// reload of each at every sample.
ONDARA_EN_LIGNE int
Detecteur::detecter (const float* det, const float* hf, int nombre, Evenement* evenements) noexcept
{
    float crueCase_ = crueCase, reference_ = reference, enveloppe_ = enveloppe, maxBloc_ = maxBloc;
    float creux_ = creux, crete_ = crete, energie_ = energie, energieAvant_ = energieAvant;
    float energieApres_ = energieApres, pointeAttaque_ = pointeAttaque, energieQueue_ = energieQueue;
    int dansCase_ = dansCase, indiceCase_ = indiceCase, maintien_ = maintien;
    int indiceHistorique_ = indiceHistorique, indiceEnergie_ = indiceEnergie;
    int compteCandidat_ = compteCandidat, nbQueue_ = nbQueue;
    std::int64_t depuis = depuisDeclenchement;
    bool arme_ = arme;

    float* const ringHistorique = historique.data();
    float* const ringEnergies = energies.data();
    int nb = 0;

    for (int i = 0; i < nombre; ++i)
    {
        const float d = det[i], h = hf[i];

        // High-frequency reference, refreshed once per bin; the newest bins are left out
        // so that an attack is not compared with itself.
        crueCase_ = std::max (crueCase_, h);

        if (++dansCase_ >= longueurCase)
        {
            cases[(size_t) indiceCase_] = crueCase_;
            indiceCase_ = (indiceCase_ + 1) % NB_CASES;
            crueCase_ = 0.0f;
            dansCase_ = 0;
            reference_ = 0.0f;

            // The oldest bins start at the ring index; taken in two runs, without wrapping.
            const int fin = indiceCase_ + NB_CASES - CASES_RECENTES;

            for (int k = indiceCase_; k < std::min (fin, NB_CASES); ++k)
                reference_ = std::max (reference_, cases[(size_t) k]);

            for (int k = 0; k < fin - NB_CASES; ++k)
                reference_ = std::max (reference_, cases[(size_t) k]);
        }

        // Instant attack, hold, then exponential release.
        if (d >= enveloppe_)
        {
            enveloppe_ = d;
            maintien_ = dureeMaintien;
        }
        else if (maintien_ > 0)
        {
            --maintien_;
        }
        else
        {
            enveloppe_ *= relachement;
        }

        maxBloc_ = std::max (maxBloc_, d);
        ++depuis;

        // One hit, one trigger: re-armed once the envelope has fallen well below its peak.
        if (arme_)
        {
            creux_ = std::min (creux_, enveloppe_);
        }
        else
        {
            crete_ = std::max (crete_, enveloppe_);

            if (depuis >= attente && 0.6f * crete_ > enveloppe_)
            {
                arme_ = true;
                creux_ = enveloppe_;
            }
        }

        // The envelope 10 ms back.
        const float precedent = ringHistorique[indiceHistorique_];
        ringHistorique[indiceHistorique_] = enveloppe_;

        if (++indiceHistorique_ >= tailleHistorique)
            indiceHistorique_ = 0;

        const bool regle = arme_ && enveloppe_ >= seuilLineaire && enveloppe_ >= 1.5f * creux_ &&
                           enveloppe_ >= 1.4f * precedent;

        // Running energy of the last 4 ms.
        const float e = d * d;
        energie_ += e - ringEnergies[indiceEnergie_];
        ringEnergies[indiceEnergie_] = e;

        if (++indiceEnergie_ >= fenetre)
            indiceEnergie_ = 0;

        // A candidate attack is judged on the 4 ms that follow it.
        bool confirme = false;

        if (compteCandidat_ >= 0)
        {
            energieApres_ += e;

            if (fenetre - compteCandidat_ < premiereMs)
            {
                pointeAttaque_ = std::max (pointeAttaque_, h);
            }
            else
            {
                energieQueue_ += h * h;
                ++nbQueue_;
            }

            if (--compteCandidat_ == -1)
            {
                confirme = energieApres_ >= energieAvant_ && enveloppe_ >= seuilLineaire &&
                           energieQueue_ >=
                               (float) std::max (1, nbQueue_) * 0.0009f * pointeAttaque_ * pointeAttaque_;
            }
        }
        else if (kick && h > 0.003f && h > 3.0f * reference_ && enveloppe_ >= seuilLineaire &&
                 depuis >= attente)
        {
            // A transient: well above the recent high-frequency reference.
            compteCandidat_ = fenetre;
            energieAvant_ = std::max (energie_, 0.0f);
            energieApres_ = 0.0f;
            pointeAttaque_ = h;
            energieQueue_ = 0.0f;
            nbQueue_ = 0;
        }

        if ((regle || confirme) && depuis >= attente)
        {
            arme_ = false;
            depuis = 0;
            crete_ = enveloppe_;
            compteCandidat_ = -1;
            evenements[nb++] = { i, regle ? Declenchement::enveloppe : Declenchement::candidat };
        }
    }

    crueCase = crueCase_;
    reference = reference_;
    enveloppe = enveloppe_;
    maxBloc = maxBloc_;
    creux = creux_;
    crete = crete_;
    energie = energie_;
    energieAvant = energieAvant_;
    energieApres = energieApres_;
    pointeAttaque = pointeAttaque_;
    energieQueue = energieQueue_;
    dansCase = dansCase_;
    indiceCase = indiceCase_;
    maintien = maintien_;
    indiceHistorique = indiceHistorique_;
    indiceEnergie = indiceEnergie_;
    compteCandidat = compteCandidat_;
    nbQueue = nbQueue_;
    depuisDeclenchement = depuis;
    arme = arme_;
    return nb;
}

} // namespace ondara
