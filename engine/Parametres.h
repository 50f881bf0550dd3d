#pragma once

// The ten automatable parameters, in the host's order, and their frequency ranges.

#include <juce_audio_processors/juce_audio_processors.h>

namespace ondara
{

// Identifiers in the host's parameter order.
inline constexpr const char* ID_PARAMETRES[10] = { "quantite", "forme",  "vitesse", "ternaire", "mode",
                                                   "seuil",    "ecoute", "bande",   "bas",      "haut" };

// Logarithmic range from start to end; whole hertz below 1 kHz, multiples of 10 Hz above.
juce::NormalisableRange<float> plageLog (float debut, float fin);

// Float attributes whose value text is written by OndaraProcessor::texteHz.
juce::AudioParameterFloatAttributes reglages();

juce::AudioProcessorValueTreeState::ParameterLayout creerParametres();

} // namespace ondara
