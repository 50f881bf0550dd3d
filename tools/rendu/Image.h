#pragma once

// The picture of one render: input and output one above the other, the gain
// over the output, the side-chain triggers, a time axis in seconds and bars,
// and the settings in a caption. Drawn by JUCE's software renderer, headless.

#include "Apercu.h"

#include <juce_graphics/juce_graphics.h>

namespace ondara::rendu
{

inline constexpr int LARGEUR_IMAGE = 1600;
inline constexpr int HAUTEUR_IMAGE = 500;

// Columns of the plot area: one per pixel.
inline constexpr int COLONNES_IMAGE = 1492;

struct Legende
{
    juce::String titre;    // the input's file name
    juce::String reglages; // the settings, already written out
    double tempo = 120.0;
    double debut = 0.0; // quarter note at the start of the file
};

juce::Image dessinerApercu (const Apercu& apercu, const Legende& legende);

} // namespace ondara::rendu
