// The processor driven directly on the comparison scene: writes the two main
// output channels, as raw 32-bit floats, for the host test to compare with what
// the built bundles give.
// Usage: ondara_reference <scene index> <output file>

#include "engine/PluginProcessor.h"
#include "tests/commun/Scene.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& reglage = scene::REGLAGES[std::atoi (argv[1])];

    OndaraProcessor p;
    p.enableAllBuses();

    for (int i = 0; i < 10; ++i)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
        param->setValueNotifyingHost (param->convertTo0to1 (reglage.valeurs[i]));
    }

    p.prepareToPlay (scene::TAUX, scene::BLOC);

    std::vector<float> canaux[4];

    for (int c = 0; c < 4; ++c)
        canaux[c] = scene::canal (c);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> tampon (4, scene::BLOC);
    std::vector<float> sortie;

    for (int b = 0; b < scene::BLOCS; ++b)
    {
        for (int c = 0; c < 4; ++c)
            tampon.copyFrom (c, 0, canaux[c].data() + b * scene::BLOC, scene::BLOC);

        p.processBlock (tampon, midi);

        for (int c = 0; c < 2; ++c)
            sortie.insert (sortie.end(), tampon.getReadPointer (c), tampon.getReadPointer (c) + scene::BLOC);
    }

    auto* fichier = std::fopen (argv[2], "wb");

    if (fichier == nullptr)
        return 1;

    const auto ecrits = std::fwrite (sortie.data(), sizeof (float), sortie.size(), fichier);
    std::fclose (fichier);
    return ecrits == sortie.size() ? 0 : 1;
}
