#pragma once

// The product logo: an icon of nine bars tracing a dip, and the wordmark.

#include <juce_graphics/juce_graphics.h>

namespace ondara
{

struct Traces
{
    juce::Path icone; // design box 100 units high
    juce::Path mot;   // baseline at y 0, capitals 750 units high
};

// Parsed once per process, on first use.
const Traces& lesTraces();

// Draws the logo with its icon's vertical middle at `origine`; `hauteur` is the
// height of the wordmark's capitals.
void dessinerLogo (juce::Graphics& g,
                   juce::Point<float> origine,
                   float hauteur,
                   juce::Colour couleurMot,
                   juce::Colour debutIcone,
                   juce::Colour finIcone);

} // namespace ondara
