#include "cas.h"

#include <valgrind/callgrind.h>

#include <cmath>
#include <stdexcept>

namespace banc
{

std::vector<Cas> tousLesCas()
{
    std::vector<Cas> cas;
    cas.push_back ({ "plancher (retard 6 ms seul)", true });

    const char* const formes[] = { "Classique", "Court", "Long", "Doux", "Rampe", "Porte", "Perso" };

    for (int f = 0; f < 7; ++f)
        cas.push_back ({ std::string ("Tempo ") + formes[f], false, 100.0f, (float) f });

    cas.push_back ({ "Tempo gain pose a 1", false, 0.0f });
    cas.push_back ({ "Sidechain Kick", false, 100.0f, 0.0f, 1.0f, 0.0f });
    cas.push_back ({ "Sidechain Autre", false, 100.0f, 0.0f, 1.0f, 1.0f });
    cas.push_back ({ "Sidechain Kick bande", false, 100.0f, 0.0f, 1.0f, 0.0f, 1.0f, 150.0f, 2000.0f });
    cas.push_back ({ "Tempo bande", false, 100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 150.0f, 2000.0f });

    // The same on a mono main bus: what does not scale with the channels stays.
    for (size_t i : { (size_t) 1, (size_t) 9, (size_t) 11, (size_t) 12 })
    {
        auto mono = cas[i];
        mono.nom += " mono";
        mono.mono = true;
        cas.push_back (mono);
    }

    return cas;
}

namespace
{

constexpr int LONGUEUR_SOURCE = 48000 * 4; // four seconds, looped

void regler (OndaraProcessor& p, const char* id, float reel)
{
    auto* param = p.arbre.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (reel));
}

} // namespace

Lecteur::Lecteur (const Cas& c, int t) : cas (c), tailleBloc (t)
{
    // Main: a bass-ish tone with some noise; side-chain: a kick every 500 ms.
    source.setSize (4, LONGUEUR_SOURCE);
    juce::Random alea (7);

    for (int i = 0; i < LONGUEUR_SOURCE; ++i)
    {
        const double t_ = i / TAUX;
        const auto ton = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t_));
        source.setSample (0, i, ton + 0.05f * (alea.nextFloat() - 0.5f));
        source.setSample (1, i, ton - 0.05f * (alea.nextFloat() - 0.5f));

        const double dansLeCoup = std::fmod (t_, 0.5);
        const auto coup =
            (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * dansLeCoup) *
                     std::exp (-dansLeCoup / 0.06));
        source.setSample (2, i, coup);
        source.setSample (3, i, coup);
    }

    if (cas.plancher)
    {
        for (auto& ligne : retard)
            ligne.assign ((size_t) std::lround (0.006 * TAUX), 0.0f);

        return;
    }

    processeur = std::make_unique<OndaraProcessor>();
    processeur->enableAllBuses();

    if (cas.mono)
    {
        auto disposition = processeur->getBusesLayout();
        disposition.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        disposition.outputBuses.getReference (0) = juce::AudioChannelSet::mono();

        if (! processeur->setBusesLayout (disposition))
            throw std::runtime_error ("disposition mono refusée");
    }

    regler (*processeur, "quantite", cas.quantite);
    regler (*processeur, "forme", cas.forme);
    regler (*processeur, "mode", cas.mode);
    regler (*processeur, "ecoute", cas.ecoute);
    regler (*processeur, "bande", cas.bande);
    regler (*processeur, "bas", cas.bas);
    regler (*processeur, "haut", cas.haut);
    processeur->prepareToPlay (TAUX, tailleBloc);

    // Past the first dips, so that a settled gain is really settled.
    for (int i = 0; i < (int) TAUX / tailleBloc; ++i)
        bloc();
}

Lecteur::~Lecteur() = default;

void Lecteur::bloc (bool compter)
{
    if (position + tailleBloc > LONGUEUR_SOURCE)
        position = 0;

    // The block refers to the source in place: nothing is copied around the
    // measured call. The main channels are overwritten, which changes no cost.
    // Mono: the first main channel, then the side-chain.
    float* const* canaux = source.getArrayOfWritePointers();
    float* const mono[3] = { canaux[0], canaux[2], canaux[3] };
    juce::AudioBuffer<float> tampon (cas.mono ? mono : canaux, cas.mono ? 3 : 4, position, tailleBloc);
    position += tailleBloc;

    if (compter)
        CALLGRIND_TOGGLE_COLLECT;

    if (processeur != nullptr)
        processeur->processBlock (tampon, midi);
    else
        retarder (tampon);

    if (compter)
        CALLGRIND_TOGGLE_COLLECT;
}

void Lecteur::retarder (juce::AudioBuffer<float>& tampon)
{
    // The floor: what any plug-in with this look-ahead must at least do.
    const int latence = (int) retard[0].size();
    float* const canaux[2] = { tampon.getWritePointer (0), tampon.getWritePointer (1) };
    int indice = indiceRetard;

    for (int i = 0; i < tailleBloc; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            float& cellule = retard[c][(size_t) indice];
            const float x = canaux[c][i];
            canaux[c][i] = cellule;
            cellule = x;
        }

        if (++indice >= latence)
            indice = 0;
    }

    indiceRetard = indice;
}

} // namespace banc
