#pragma once

// The embedded demo: a sustained bass and pad chord with a four-on-the-floor
// kick at 120 BPM, synthesised, then rendered three ways with their pictures.

#include "Progression.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace ondara::rendu
{

inline constexpr double TAUX_DEMO = 48000.0;
inline constexpr double DUREE_DEMO = 16.0;
inline constexpr double TEMPO_DEMO = 120.0;

// The music (stereo) and the kick (mono) of the demo.
juce::AudioBuffer<float> musiqueDemo();
juce::AudioBuffer<float> kickDemo();

// Writes the demo's sources, renders and pictures into `dossier` and lists what
// it wrote, one line each.
juce::Result rendreDemo (const juce::File& dossier, Progression& progression, juce::StringArray& ecrits);

} // namespace ondara::rendu
