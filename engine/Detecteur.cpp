#include "Detecteur.h"

#include <algorithm>
#include <cmath>

namespace ondara
{

namespace
{

int arrondiAuMoinsUn (double v)
{
    return std::max (1, (int) std::lround (v));
}

} // namespace

// Rings of one entry, so that an unprepared detector is harmless.
Detecteur::Detecteur() : historique (1, 0.0f), energies (1, 0.0f) {}

void Detecteur::preparer (double taux)
{
    arme = true;
    enveloppe = 0.0f;
    niveauMesure = 0.0f;
    crete = 0.0f;
    creux = 0.0f;
    maintien = 0;
    dureeMaintien = (int) (0.02 * taux);
    historique.assign ((size_t) arrondiAuMoinsUn (0.01 * taux), 0.0f);
    indiceHistorique = 0;

    for (auto& section : passeHaut)
    {
        section.passeHaut (1500.0, taux);
        section.effacer();
    }

    cases.fill (0.0f);
    crueCase = 0.0f;
    reference = 0.0f;
    indiceCase = 0;
    dansCase = 0;
    longueurCase = arrondiAuMoinsUn (taux / 1000.0);
    fenetre = arrondiAuMoinsUn (0.004 * taux);
    energies.assign ((size_t) fenetre, 0.0f);
    energie = 0.0f;
    energieAvant = 0.0f;
    energieApres = 0.0f;
    pointeAttaque = 0.0f;
    energieQueue = 0.0f;
    indiceEnergie = 0;
    compteCandidat = -1;
    premiereMs = arrondiAuMoinsUn (0.001 * taux);
    nbQueue = 0;
    depuisDeclenchement = std::int64_t (1) << 30;

    for (auto& section : passeBas)
    {
        section.passeBas (200.0, taux);
        section.effacer();
    }

    relachement = (float) std::exp (-1.0 / (0.04 * taux));
    maxBloc = 0.0f;
}

void Detecteur::regler (float seuil, float ecoute, double taux) noexcept
{
    seuilLineaire = (float) std::pow (10.0, (double) seuil / 20.0);
    kick = ! (ecoute > 0.5f);
    attente = (std::int64_t) (taux * (kick ? 0.09 : 0.05));
}

Detecteur::Declenchement Detecteur::traiter (const float* const* lateral, int nbLateral, int indice) noexcept
{
    // A NaN never wins a comparison, so it cannot enter the maxima.
    float det = 0.0f;
    float hf = 0.0f;

    for (int c = 0; c < nbLateral; ++c)
    {
        const float x = lateral[c][indice];
        const double l = passeBas[c].traiter ((double) x);
        const double h = passeHaut[c].traiter ((double) x);
        const float valeur = kick ? (float) std::abs (l) : std::abs (x);
        const float haute = (float) std::abs (h);

        if (valeur > det)
            det = valeur;

        if (haute > hf)
            hf = haute;
    }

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

        for (int k = 0; k < NB_CASES - CASES_RECENTES; ++k)
            reference = std::max (reference, cases[(size_t) ((indiceCase + k) % NB_CASES)]);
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

    if (++indiceHistorique >= (int) historique.size())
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

float Detecteur::mesurerNiveauDb() noexcept
{
    niveauMesure = std::max (niveauMesure * 0.9f, maxBloc);
    return niveauMesure > 0.00001f ? 20.0f * std::log10 (niveauMesure) : -100.0f;
}

void Detecteur::assainir() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        if (! passeBas[c].etatFini())
            passeBas[c].effacer();

        if (! passeHaut[c].etatFini())
            passeHaut[c].effacer();
    }

    // An infinite peak would hold the envelope, the meter and the arming forever.
    if (! std::isfinite (enveloppe))
        enveloppe = 0.0f;

    if (! std::isfinite (crete))
        crete = 0.0f;

    if (! std::isfinite (creux))
        creux = 0.0f;

    if (! std::isfinite (niveauMesure))
        niveauMesure = 0.0f;

    // Once infinite, the running sum could only become NaN when that entry leaves the ring.
    if (! std::isfinite (energie))
    {
        std::fill (energies.begin(), energies.end(), 0.0f);
        energie = 0.0f;
    }
}

} // namespace ondara
