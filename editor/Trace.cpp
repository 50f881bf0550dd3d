// The plot inside the curve display and the mapping between curve coordinates
// and editor pixels, shared by the painting and the mouse editing.

#include "../engine/PluginProcessor.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cmath>

juce::Rectangle<float> OndaraEditor::cadreTrace() const
{
    return cadreTrace (modeSidechain());
}

juce::Rectangle<float> OndaraEditor::cadreTrace (bool sidechain) const
{
    float x = (float) zoneCourbe.getX() + 14.0f;
    float y = (float) zoneCourbe.getY() + 12.0f;
    float w = std::max (0.0f, (float) zoneCourbe.getWidth() - 28.0f);
    float h = std::max (0.0f, (float) zoneCourbe.getHeight() - 24.0f);

    // The readouts' strip, then a gap.
    for (const float coupe : { 14.0f, 8.0f })
    {
        const float c = std::min (h, coupe);
        y += c;
        h -= c;
    }

    // The level labels on the left.
    const float gauche = std::min (w, 36.0f);
    x += gauche;
    w -= gauche;

    h -= std::min (h, 2.0f);

    // In Sidechain mode, the meter and its gap on the right.
    if (sidechain)
        for (const float coupe : { 12.0f, 20.0f })
            w -= std::min (w, coupe);

    return { x, y, w, h };
}

float OndaraEditor::profondeur() const
{
    return juce::jlimit (0.0f, 1.0f, valeurParametre ("quantite") / 100.0f);
}

juce::Point<float> OndaraEditor::ecranDans (juce::Rectangle<float> c, float u, float x, float y)
{
    return { c.getX() + c.getWidth() * x, c.getY() + c.getHeight() * u * (1.0f - y) };
}

juce::Point<float> OndaraEditor::ecranDe (float x, float y) const
{
    return ecranDans (cadreTrace(), profondeur(), x, y);
}

bool OndaraEditor::porteUnePoignee (const ondara::FormePerso::Point& a, const ondara::FormePerso::Point& b)
{
    return b.x - a.x >= 0.004f && std::abs (b.y - a.y) >= 0.01f;
}

void OndaraEditor::depuisEcran (juce::Point<float> p, float& x, float& y) const
{
    const auto c = cadreTrace();
    x = juce::jlimit (0.0f, 1.0f, (p.x - c.getX()) / std::max (c.getWidth(), 1.0f));

    // Below 5 % of depth the mapping keeps a depth of 5 %, so it stays finite.
    const float r = (c.getBottom() - p.y) / std::max (c.getHeight(), 1.0f);
    y = juce::jlimit (0.0f, 1.0f, 1.0f - (1.0f - r) / std::max (profondeur(), 0.05f));
}
