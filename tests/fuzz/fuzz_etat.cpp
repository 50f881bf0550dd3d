// libFuzzer target: any byte string given to the state restore. Nothing may
// crash; afterwards the user shape is normalised and every parameter lies in
// its range.

#include "engine/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{

void verifier (bool condition)
{
    if (! condition)
        std::abort();
}

OndaraProcessor* processeur = nullptr;

} // namespace

// One processor for the whole run, made before the first input, without its
// link thread: another thread's work, at its own pace, would change the coverage
// and the heap addresses that the run's choices follow, and two runs with the
// same seed would differ. (The message loop never runs here, so JUCE's timer
// thread never starts either.)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static juce::ScopedJuceInitialiser_GUI* const juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    velkora::reseau::sansLiaison (true);
    processeur = new OndaraProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* donnees, size_t taille)
{
    processeur->setStateInformation (donnees, (int) juce::jmin (taille, (size_t) 1 << 24));

    const auto forme = processeur->lireFormePerso();
    const auto& p = forme.points;
    verifier (p.size() >= 2 && p.size() <= 32);
    verifier (p.front().x == 0.0f && p.back().x == 1.0f);

    for (size_t i = 0; i < p.size(); ++i)
    {
        verifier (p[i].y >= 0.0f && p[i].y <= 1.0f);
        verifier (p[i].arrondi >= -1.0f && p[i].arrondi <= 1.0f);
        verifier (i == 0 || p[i - 1].x <= p[i].x);
    }

    for (auto* param : processeur->getParameters())
    {
        const auto* r = dynamic_cast<juce::RangedAudioParameter*> (param);
        verifier (r != nullptr);
        const float v = r->convertFrom0to1 (r->getValue());
        verifier (v >= r->getNormalisableRange().start && v <= r->getNormalisableRange().end);
    }

    for (const auto& entree : processeur->moteur.tablePerso)
        verifier (entree.load() >= 0.0f && entree.load() <= 1.0f);

    return 0;
}
