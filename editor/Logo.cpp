/*
 * Parses two embedded SVG paths into a shared pair, then fills them as icon and wordmark, both
 * scaled from a single height.
 */
#include "Logo.h"

#include "assets/Ressources.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondara
{

namespace
{

juce::Path lire (const unsigned char* donnees, std::size_t taille)
{
    // The explicit length means the data needs no terminating zero.
    return juce::Drawable::parseSVGPath (
        juce::String::fromUTF8 (reinterpret_cast<const char*> (donnees), (int) taille));
}

} // namespace

const Traces& lesTraces()
{
    static const Traces traces{ lire (traceslogo::icone, traceslogo::tailleIcone),
                                lire (traceslogo::mot, traceslogo::tailleMot) };
    return traces;
}

void dessinerLogo (juce::Graphics& g,
                   juce::Point<float> origine,
                   float h,
                   juce::Colour couleurMot,
                   juce::Colour debutIcone,
                   juce::Colour finIcone)
{
    const auto& traces = lesTraces();

    const float s = 1.5f * h / 80.0f;
    // The shift comes first, in icon units, so the point (4.5, 50) lands on origine whatever the
    // scale.
    const auto placementIcone =
        juce::AffineTransform::translation (-4.5f, -50.0f).scaled (s).translated (origine.x, origine.y);
    const auto bornes = traces.icone.getBoundsTransformed (placementIcone);
    g.setGradientFill (
        juce::ColourGradient (debutIcone, bornes.getBottomLeft(), finIcone, bornes.getTopRight(), false));
    g.fillPath (traces.icone, placementIcone);

    const float k = h / 750.0f;
    // Unit 73 of the wordmark lands 0.35 h to the right of the icon's unit 95.5. The baseline sits
    // h / 2 below origine, which centres the capitals on it: h = 40 spans -20 to +20.
    const auto placementMot = juce::AffineTransform::scale (k).translated (
        origine.x + 91.0f * s + 0.35f * h - 73.0f * k, origine.y + h / 2.0f);
    g.setColour (couleurMot);
    g.fillPath (traces.mot, placementMot);
}

} // namespace ondara
