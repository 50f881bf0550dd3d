#pragma once

// Parameter settings given as "identifiant=valeur", read with the parameters'
// own text conversion so that the rules are the plug-in's.

#include <juce_audio_processors/juce_audio_processors.h>

namespace ondara::rendu
{

// True when the argument has the shape of a setting (a plain word, "=", a value);
// anything else on the command line is a file.
bool estReglage (const juce::String& argument);

// The normalised value of `texte` for the parameter `identifiant`, or a failed
// result whose message says what was wrong and what is accepted.
juce::Result lireReglage (juce::AudioProcessorValueTreeState& arbre,
                          const juce::String& identifiant,
                          const juce::String& texte,
                          float& normalise);

// Reads "identifiant=valeur" and sets the parameter as a host would.
juce::Result appliquerReglage (juce::AudioProcessorValueTreeState& arbre, const juce::String& argument);

// What the picture's caption and the messages show of the settings in force.
juce::String resumerReglages (juce::AudioProcessorValueTreeState& arbre);

} // namespace ondara::rendu
