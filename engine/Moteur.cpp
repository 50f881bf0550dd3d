#include "Moteur.h"

#include "../shapes/FormePerso.h"
#include "SansDenormaux.h"
#include "Vitesses.h"

#include <algorithm>
#include <cmath>

namespace ondara
{

namespace
{

// Nearest index, halves away from zero, clamped; a NaN reads as 0.
int lireChoix (float valeur, int maximum) noexcept
{
    if (! (valeur > 0.0f))
        return 0;

    return valeur < (float) maximum ? (int) std::lround (valeur) : maximum;
}

// Clamped to [0, 1]; a NaN reads as 0 so that the gain cannot become NaN.
float lireProfondeur (float quantite) noexcept
{
    const float d = quantite / 100.0f;
    return d > 0.0f ? (d < 1.0f ? d : 1.0f) : 0.0f;
}

} // namespace

Moteur::Moteur()
{
    definirFormePerso (FORME_DEFAUT);
}

void Moteur::preparer (double tauxDonne)
{
    taux = tauxDonne;
    latence = (int) std::lround (0.006 * taux);

    for (auto& ligne : retards)
        ligne.assign ((size_t) std::max (1, latence), 0.0f);

    indiceEcriture = 0;
    retardDeclenchement = std::max (0, (int) std::lround (0.002 * taux));
    compteRebours = -1;

    // The engine tempo survives: a host that gives nothing keeps the last one.
    phaseTempo = 0.0;
    phaseCreux = 1.0;
    gainLisse = 1.0f;
    derniereCible = 1.0f;
    coefLissage = (float) (1.0 - std::exp (-1.0 / (0.0012 * taux)));

    detecteur.preparer (taux);
    bande.preparer (taux);

    // The trigger counter keeps counting across preparations.
    phaseAffichee.store (0.0f);
    gainAffiche.store (1.0f);
    niveauDb.store (-100.0f);
    sidechainPresent.store (false);
}

void Moteur::definirFormePerso (const FormePerso& forme) noexcept
{
    for (int i = 0; i <= 1024; ++i)
    {
        const float x = std::min (1.0f, (float) i * 0.0009765625f);
        tablePerso[(size_t) i].store (forme.valeur (x), std::memory_order_relaxed);
    }
}

void Moteur::reglerBande (double bas, double haut) noexcept
{
    bande.regler (bas, haut);
}

float Moteur::niveauForme (int indice, double p) const noexcept
{
    const float x = (float) p;

    if (indice != 6)
        return courbe (indice, x);

    // Written so that a NaN lands on the first entry.
    const float q = 1024.0f * (x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f);
    const int i = (int) q;

    if (i >= 1024)
        return tablePerso[1024].load (std::memory_order_relaxed);

    const float a = tablePerso[(size_t) i].load (std::memory_order_relaxed);
    const float b = tablePerso[(size_t) i + 1].load (std::memory_order_relaxed);
    return a + (b - a) * (q - (float) i);
}

void Moteur::traiter (float* const* principal,
                      int nbPrincipal,
                      const float* const* lateral,
                      int nbLateral,
                      int nbEchantillons,
                      const InfosHote& hote,
                      const Reglages& reglages) noexcept
{
    const SansDenormaux sansDenormaux;

    nbPrincipal = principal != nullptr ? std::clamp (nbPrincipal, 0, 2) : 0;
    nbLateral = lateral != nullptr ? std::clamp (nbLateral, 0, 2) : 0;
    nbEchantillons = std::max (0, nbEchantillons);

    // Out-of-range tempos (and NaN) are host glitches: the last good tempo stays.
    if (hote.presente && hote.tempo > 20.0 && hote.tempo < 400.0)
        tempo = hote.tempo;

    const float profondeur = lireProfondeur (reglages.quantite);
    const int forme = lireChoix (reglages.forme, 6);
    const int vitesse = lireChoix (reglages.vitesse, 4);
    const bool ternaire = reglages.ternaire > 0.5f;
    const bool sidechain = reglages.mode > 0.5f;

    const double noires = noiresParCycle (vitesse, ternaire);
    const double increment = tempo / 60.0 / taux / noires;

    // Locked to the host while it plays; the offset makes each dip begin 3 ms ahead of the
    // host's cycle boundary once the look-ahead is compensated.
    if (! sidechain && hote.presente && hote.enLecture)
    {
        const double cycles = (hote.noire - tempo * ((double) latence / taux - 0.003) / 60.0) / noires;
        const double phase = cycles - std::floor (cycles);

        if (std::isfinite (phase))
            phaseTempo = phase;
    }

    const bool enBande = bande.preparerBloc (reglages.bande, reglages.bas, reglages.haut);

    if (sidechain)
    {
        detecteur.regler (reglages.seuil, reglages.ecoute, taux);
        detecteur.debutBloc();
    }

    const Bloc bloc{
        principal, nbPrincipal, lateral, nbLateral, nbEchantillons, forme, profondeur, increment
    };
    float gainMin = 1.0f;

    if (sidechain)
        gainMin = enBande ? boucle<true, true> (bloc) : boucle<true, false> (bloc);
    else
        gainMin = enBande ? boucle<false, true> (bloc) : boucle<false, false> (bloc);

    // A float one-pole stalls a hair short of 1 (at 44.1 kHz about 26 steps below it,
    // where the correction rounds to nothing); snapping lets the idle path go bit-exact.
    const bool fige = derniereCible == 1.0f && gainLisse + (1.0f - gainLisse) * coefLissage == gainLisse;

    if ((gainLisse > 0.999999f && gainLisse < 1.000001f) || fige)
        gainLisse = 1.0f;

    assainir();

    if (sidechain)
        phaseAffichee.store (phaseCreux < 1.0 ? (float) phaseCreux : -1.0f);
    else
        phaseAffichee.store ((float) phaseTempo);

    gainAffiche.store (gainMin);
    sidechainPresent.store (nbLateral > 0);
    niveauDb.store (sidechain && nbLateral > 0 ? detecteur.mesurerNiveauDb() : -100.0f);
}

template <bool SIDECHAIN, bool EN_BANDE>
float Moteur::boucle (const Bloc& bloc) noexcept
{
    float* const* principal = bloc.principal;
    const int forme = bloc.forme;
    const float profondeur = bloc.profondeur;
    const double increment = bloc.increment;
    float gainMin = 1.0f;
    float derniere = derniereCible;

    for (int i = 0; i < bloc.nbEchantillons; ++i)
    {
        float cible = 1.0f;

        if constexpr (SIDECHAIN)
        {
            const auto declenchement = detecteur.traiter (bloc.lateral, bloc.nbLateral, i);

            if (declenchement != Detecteur::Declenchement::aucun)
            {
                // A confirmed candidate is already 4 ms late, so its dip waits that much less.
                compteRebours = declenchement == Detecteur::Declenchement::enveloppe
                                    ? retardDeclenchement
                                    : std::max (0, retardDeclenchement - detecteur.longueurFenetre());
                nbDeclenchements.fetch_add (1);
            }

            // A new trigger restarts the dip; dips are never queued.
            if (compteRebours >= 0 && --compteRebours == -1)
                phaseCreux = 0.0;

            if (phaseCreux < 1.0)
            {
                const float v = niveauForme (forme, phaseCreux);
                cible = 1.0f - profondeur * (1.0f - v);
                phaseCreux += increment;
            }
        }
        else
        {
            const float v = niveauForme (forme, phaseTempo);
            cible = 1.0f - profondeur * (1.0f - v);
            phaseTempo += increment;

            if (phaseTempo >= 1.0)
                phaseTempo -= 1.0;
        }

        gainLisse += (cible - gainLisse) * coefLissage;
        gainMin = std::min (gainMin, gainLisse);
        derniere = cible;

        for (int c = 0; c < bloc.nbPrincipal; ++c)
        {
            float x = principal[c][i];

            if (latence > 0)
            {
                float& cellule = retards[c][(size_t) indiceEcriture];
                const float entree = x;
                x = cellule;
                cellule = entree;
            }

            if constexpr (EN_BANDE)
                principal[c][i] = bande.traiter (c, x, gainLisse);
            else
                // No multiplication at all without a dip: an idle effect is bit-transparent.
                principal[c][i] = gainLisse < 1.0f ? x * gainLisse : x;
        }

        if (latence > 0 && ++indiceEcriture >= latence)
            indiceEcriture = 0;
    }

    derniereCible = derniere;
    return gainMin;
}

void Moteur::assainir() noexcept
{
    // Finite input can never reach these resets; they only undo what NaN or inf left.
    bande.assainir();
    detecteur.assainir();

    if (! std::isfinite (gainLisse))
        gainLisse = 1.0f;
}

} // namespace ondara
