#pragma once

// The ten automatable parameters, in the host's order, and their frequency ranges.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ondara
{

// Identifiers in the host's parameter order.
inline constexpr const char* ID_PARAMETRES[10] = { "quantite", "forme",  "vitesse", "ternaire", "mode",
                                                   "seuil",    "ecoute", "bande",   "bas",      "haut" };

// Logarithmic range from start to end; whole hertz below 1 kHz, multiples of 10 Hz above.
juce::NormalisableRange<float> plageLog (float debut, float fin);

// Float attributes whose value text is written by OndaraProcessor::texteHz.
juce::AudioParameterFloatAttributes reglages();

// The number a value text stands for, as the float parameters read it back: what
// a host shows ("1,5 kHz", "80", "-24") or a short form ("2k", "80 %", "-30 dB").
// The decimal comma is read as a point; "k" and "kHz" multiply by 1000. Empty
// when the text is no number. Not clamped: the parameter's range does that.
std::optional<float> valeurDepuisTexte (const juce::String& texte);

juce::AudioProcessorValueTreeState::ParameterLayout creerParametres();

} // namespace ondara
