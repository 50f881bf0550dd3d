#include "Moteur.h"

#include "../shapes/FormePerso.h"
#include "AppliquerGains.h"
#include "Cibles.h"
#include "EnLigne.h"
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

    // Half away from zero, as lround, without its library call: the sum is exact in
    // double for a positive float this small.
    return valeur < (float) maximum ? (int) ((double) valeur + 0.5) : maximum;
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
    if (! sidechain && hote.presente && hote.enLecture && hote.noireConnue)
    {
        const double avance = hote.positionEntendue ? 0.0 : (double) latence / taux;
        const double cycles = (hote.noire - tempo * (avance - 0.003) / 60.0) / noires;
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

    if (! sidechain && ! enBande && profondeur == 0.0f && gainLisse == 1.0f)
        retardSeul (bloc);
    else if (sidechain)
        gainMin = enBande ? boucle<true, true> (bloc) : boucle<true, false> (bloc);
    else
        gainMin = enBande ? boucle<false, true> (bloc) : boucle<false, false> (bloc);

    // A float one-pole stalls a hair short of 1 (at 44.1 kHz about 26 steps below it,
    // where the correction rounds to nothing); snapping lets the idle path go bit-exact.
    const bool fige = derniereCible == 1.0f && gainLisse + (1.0f - gainLisse) * coefLissage == gainLisse;

    if ((gainLisse > 0.999999f && gainLisse < 1.000001f) || fige)
        gainLisse = 1.0f;

    assainir (sidechain, enBande);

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
    const float profondeur = bloc.profondeur;
    const double increment = bloc.increment;
    float gainMin = 1.0f;
    float derniere = derniereCible;

    // Kept in locals: the output stores could otherwise alias them and force a reload
    // at every sample.
    float gain = gainLisse;
    const float coef = coefLissage;

    // A run of samples at a time, in passes: the side-chain filtered and its triggers
    // found, the dip position of each sample, the shape's levels, the smoothed gains,
    // then each main channel through the look-ahead and those gains. Runs of 512: the
    // usual blocks go in one run, as each run's passes cost a few hundred instructions
    // to set up; the run's buffers take about 14 KB of stack.
    constexpr int TRANCHE = 512;
    float det[TRANCHE], hf[TRANCHE], positions[TRANCHE], cibles[TRANCHE], gains[TRANCHE];
    Detecteur::Evenement evenements[TRANCHE];

    for (int debut = 0; debut < bloc.nbEchantillons; debut += TRANCHE)
    {
        const int nombre = std::min (TRANCHE, bloc.nbEchantillons - debut);

        if constexpr (SIDECHAIN)
        {
            detecteur.filtrer (bloc.lateral, bloc.nbLateral, debut, nombre, det, hf);
            const int nbEvenements = detecteur.detecter (det, hf, nombre, evenements);

            for (int i = 0, k = 0; i < nombre; ++i)
            {
                if (k < nbEvenements && evenements[k].indice == i)
                {
                    // A confirmed candidate is already 4 ms late, so its dip waits that much less.
                    compteRebours = evenements[k].type == Detecteur::Declenchement::enveloppe
                                        ? retardDeclenchement
                                        : std::max (0, retardDeclenchement - detecteur.longueurFenetre());
                    nbDeclenchements.fetch_add (1);
                    ++k;
                }

                // A new trigger restarts the dip; dips are never queued.
                if (compteRebours >= 0 && --compteRebours == -1)
                    phaseCreux = 0.0;

                if (phaseCreux < 1.0)
                {
                    positions[i] = (float) phaseCreux;
                    phaseCreux += increment;
                }
                else
                {
                    positions[i] = HORS_CREUX;
                }
            }
        }
        else
        {
            avancerCycle<true> (positions, nombre, increment);
        }

        remplirCibles<SIDECHAIN> (bloc.forme, positions, cibles, nombre, profondeur);

        gain = lisser (cibles, gains, nombre, gain, coef, gainMin);

        if (nombre > 0)
            derniere = cibles[nombre - 1];

        for (int c = 0; c < bloc.nbPrincipal; ++c)
            appliquer<EN_BANDE> (c, bloc.principal[c] + debut, gains, nombre);

        if (latence > 0)
            indiceEcriture = (indiceEcriture + nombre) % latence;
    }

    gainLisse = gain;
    derniereCible = derniere;
    return gainMin;
}

// The tempo phase advanced over `nombre` samples, each sample's position in the cycle
// written first when POSITIONS. The wrap test is left out over the samples that
// certainly stay below 1 (two steps of margin for the rounding of a run's sums); the
// additions are the same, so are the bits.
template <bool POSITIONS>
void Moteur::avancerCycle (float* positions, int nombre, double increment) noexcept
{
    for (int i = 0; i < nombre;)
    {
        const double libres = (1.0 - phaseTempo) / increment - 2.0;
        const int fin = libres > 0.0 ? i + (int) std::min (libres, (double) (nombre - i)) : i;

        if constexpr (POSITIONS)
            avancer (positions + i, fin - i, phaseTempo, increment);
        else
            avancerPhase (fin - i, phaseTempo, increment);

        i = fin;

        if (i < nombre)
        {
            if constexpr (POSITIONS)
                positions[i] = (float) phaseTempo;

            ++i;
            phaseTempo += increment;

            if (phaseTempo >= 1.0)
                phaseTempo -= 1.0;
        }
    }
}

template <bool HORS>
void Moteur::remplirCibles (
    int indice, const float* x, float* cibles, int nombre, float profondeur) const noexcept
{
    switch (indice)
    {
        case 1:
            ciblesPreset<1, HORS> (x, cibles, nombre, profondeur);
            break;
        case 2:
            ciblesPreset<2, HORS> (x, cibles, nombre, profondeur);
            break;
        case 3:
            ciblesPreset<3, HORS> (x, cibles, nombre, profondeur);
            break;
        case 4:
            ciblesPreset<4, HORS> (x, cibles, nombre, profondeur);
            break;
        case 5:
            ciblesPreset<5, HORS> (x, cibles, nombre, profondeur);
            break;
        case 6:
            for (int i = 0; i < nombre; ++i)
                cibles[i] = niveauPerso (x[i]);

            ciblesDepuisNiveaux<HORS> (cibles, x, profondeur, nombre);
            break;
        default:
            ciblesPreset<0, HORS> (x, cibles, nombre, profondeur);
            break;
    }
}

// Calls piece (fait, indice, morceau) for each piece of a run of `nombre` samples that
// does not wrap the delay line, from the write index: `fait` samples of the run come
// before it, it starts at `indice` in the line. The write index itself is advanced by
// the caller, once for all channels.
template <typename Morceau>
ONDARA_EN_LIGNE void Moteur::parMorceaux (int nombre, Morceau&& piece) const noexcept
{
    for (int fait = 0, indice = indiceEcriture; fait < nombre;)
    {
        const int morceau = std::min (nombre - fait, latence - indice);
        piece (fait, indice, morceau);
        fait += morceau;
        indice += morceau;

        if (indice >= latence)
            indice = 0;
    }
}

// One main channel over a run: through the look-ahead, then the gain on the whole
// sound or on the middle band. On the whole sound both go in one pass.
template <bool EN_BANDE>
void Moteur::appliquer (int canal, float* echantillons, const float* gains, int nombre) noexcept
{
    if constexpr (EN_BANDE)
    {
        retarder (canal, echantillons, nombre);
        bande.traiter (canal, echantillons, gains, nombre);
    }
    else if (latence > 0)
    {
        float* const ligne = retards[canal].data();
        parMorceaux (nombre,
                     [&] (int fait, int indice, int morceau)
                     { retarderAvecGains (echantillons + fait, ligne + indice, gains + fait, morceau); });
    }
    else
    {
        appliquerGains (echantillons, gains, nombre);
    }
}

// Swaps a run of one channel with its delay line.
void Moteur::retarder (int canal, float* echantillons, int nombre) noexcept
{
    if (latence <= 0)
        return;

    float* const ligne = retards[canal].data();
    parMorceaux (nombre,
                 [&] (int fait, int indice, int morceau)
                 { std::swap_ranges (echantillons + fait, echantillons + fait + morceau, ligne + indice); });
}

// Tempo mode with no depth and the gain at rest: every target is exactly 1, so the
// smoothed gain stays exactly 1 and the sound only goes through the look-ahead. The
// same result as the sample loop, without its per-sample work.
void Moteur::retardSeul (const Bloc& bloc) noexcept
{
    avancerCycle<false> (nullptr, bloc.nbEchantillons, bloc.increment);
    derniereCible = 1.0f;

    for (int c = 0; c < bloc.nbPrincipal; ++c)
        retarder (c, bloc.principal[c], bloc.nbEchantillons);

    if (latence > 0)
        indiceEcriture = (indiceEcriture + bloc.nbEchantillons) % latence;
}

void Moteur::assainir (bool lateral, bool enBande) noexcept
{
    // Finite input can never reach these resets; they only undo what NaN or inf left.
    // A part that did not run this block still holds what the last check left.
    if (enBande)
        bande.assainir();

    if (lateral)
        detecteur.assainir();

    if (! std::isfinite (gainLisse))
        gainLisse = 1.0f;
}

} // namespace ondara
