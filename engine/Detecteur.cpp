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
    tailleHistorique = arrondiAuMoinsUn (0.01 * taux);
    historique.assign ((size_t) tailleHistorique, 0.0f);
    indiceHistorique = 0;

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

    // Per channel: the 200 Hz low-pass in one lane, the 1500 Hz high-pass in the other.
    Biquad bas, haut;
    bas.passeBas (200.0, taux);
    haut.passeHaut (1500.0, taux);

    for (auto& paire : filtres)
    {
        paire.regler (bas, haut);
        paire.effacer();
    }

    relachement = (float) std::exp (-1.0 / (0.04 * taux));
    maxBloc = 0.0f;
}

void Detecteur::regler (float seuil, float ecoute, double taux) noexcept
{
    // The power only when the threshold moves (a NaN threshold is worked out each time).
    if (! (seuil == seuilBrut))
    {
        seuilBrut = seuil;
        seuilLineaire = (float) std::pow (10.0, (double) seuil / 20.0);
    }

    kick = ! (ecoute > 0.5f);
    attente = (std::int64_t) (taux * (kick ? 0.09 : 0.05));
}

float Detecteur::mesurerNiveauDb() noexcept
{
    niveauMesure = std::max (niveauMesure * 0.9f, maxBloc);
    return niveauMesure > 0.00001f ? 20.0f * std::log10 (niveauMesure) : -100.0f;
}

void Detecteur::assainir() noexcept
{
    for (auto& paire : filtres)
        if (! paire.etatFini())
            paire.effacer();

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
