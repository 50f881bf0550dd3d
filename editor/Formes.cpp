/*
 * Draws a row of seven clickable tiles, six preset curves and the user shape, and ties the choice
 * to a parameter. Painting, hit testing and the editor's background panels all take their columns
 * from colonnes, so a click lands on the tile drawn there. A click only writes the parameter; the
 * attachment's callback then updates choix, repaints and calls surChangement, so a change coming
 * from the host follows the same path.
 */
#include "Controles.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

OndaraEditor::Formes::Formes (juce::RangedAudioParameter& forme)
    : attache (forme,
               [this] (float x)
               {
                   // Rounded, then clamped, because choix must stay a valid tile index: 2.6
                   // selects tile 3 and 7.2 selects tile 6. It is set before surChangement runs,
                   // so a listener sees the new choice.
                   choix = juce::jlimit (0, 6, (int) std::round (x));
                   repaint();
                   if (surChangement)
                       surChangement();
               })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Runs the callback once with the parameter's current value; without it choix would not
    // reflect the parameter until its next change.
    attache.sendInitialUpdate();
}

OndaraEditor::Formes::~Formes() = default;

juce::Range<int> OndaraEditor::Formes::colonnes (int i, int largeur)
{
    // Seven tiles and six gaps of 8 px.
    const float t = (float) (largeur - 48) / 7.0f;
    // Both edges are rounded from the exact position, so rounding errors do not add up along the
    // row. With a width of 700, t is about 93.14: tile 1 covers 101 to 194 and tile 6 ends exactly
    // at 700. Below 48 px t is negative, and juce::Range raises the end to the start, giving empty
    // tiles.
    const float a = (float) i * (t + 8.0f);
    return { (int) std::round (a), (int) std::round (a + t) };
}

int OndaraEditor::Formes::sous (juce::Point<int> p) const
{
    if (p.y < 0 || p.y >= getHeight())
        return -1;

    for (int i = 0; i < 7; ++i)
    {
        const auto c = colonnes (i, getWidth());
        // The end is excluded, and the gaps belong to no tile: at a width of 700, x from 93 to 100
        // gives -1.
        if (c.getStart() <= p.x && p.x < c.getEnd())
            return i;
    }

    return -1;
}

void OndaraEditor::Formes::mouseMove (const juce::MouseEvent& e)
{
    const int k = sous (e.getPosition());

    // Repaints only when the pointer changes tile, not on every move.
    if (k != celluleSurvolee)
    {
        celluleSurvolee = k;
        repaint();
    }
}

void OndaraEditor::Formes::mouseExit (const juce::MouseEvent&)
{
    celluleSurvolee = -1;
    repaint();
}

void OndaraEditor::Formes::mouseUp (const juce::MouseEvent& e)
{
    // `choix` follows through the attachment's callback.
    const int k = sous (e.getPosition());

    // The tile under the release counts, wherever the press was. Releasing in a gap or on the
    // current tile sends no gesture to the host.
    if (k >= 0 && k != choix)
        attache.setValueAsCompleteGesture ((float) k);
}

void OndaraEditor::Formes::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    // Only tile 6 uses this; the default shape stands in when no source has been set.
    const auto perso = sourcePerso ? sourcePerso() : ondara::FORME_DEFAUT;
    const float h = (float) getHeight();

    for (int i = 0; i < 7; ++i)
    {
        const bool choisie = i == choix;
        const auto c = colonnes (i, getWidth());
        // The half-pixel offset centres the 1 px outline on whole pixels, and the width loses 1 so
        // that the outline stays inside the tile.
        const juce::Rectangle<float> r ((float) c.getStart() + 0.5f,
                                        0.5f,
                                        (float) std::max (c.getLength() - 1, 0),
                                        std::max (h - 1.0f, 0.0f));

        g.setColour (i == celluleSurvolee && ! choisie ? palette.survol : palette.surface);
        g.fillRoundedRectangle (r, 8.0f);

        if (choisie)
        {
            g.setGradientFill (juce::ColourGradient (
                palette.violet, r.getX(), 0.0f, palette.fuchsia, r.getRight(), 0.0f, false));
            g.drawRoundedRectangle (r, 8.0f, 1.6f);
        }
        else
        {
            g.setColour (palette.contour);
            g.drawRoundedRectangle (r, 8.0f, 1.0f);
        }

        // Content: the curve above, the name in a strip of up to 13 px below.
        const float zx = (float) c.getStart() + 9.5f;
        const float zw = std::max (r.getWidth() - 18.0f, 0.0f);
        const float zh = std::max (r.getHeight() - 12.0f, 0.0f);
        const float lh = std::min (zh, 13.0f);
        // The label is served first, then a gap of up to 3 px, then the curve. A 56 px tile gives
        // zh = 43, lh = 13 and ch = 27.
        const float ch = zh - lh - std::min (zh - lh, 3.0f);

        // From full level at the top-left: the drop, then the way back up.
        juce::Path courbe;
        courbe.startNewSubPath (zx, 6.5f);
        for (int j = 0; j <= 48; ++j)
        {
            const float u = (float) j / 48.0f;
            const float v = i < 6 ? ondara::courbe (i, u) : perso.valeur (std::min (u, 1.0f));
            // Level 1 is at the top and 0 at the bottom: with ch = 27, y runs from 6.5 to 33.5.
            courbe.lineTo (zx + u * zw, 6.5f + ch - v * ch);
        }

        if (choisie)
        {
            g.setGradientFill (
                juce::ColourGradient (palette.violet, zx, 0.0f, palette.fuchsia, zx + zw, 0.0f, false));
            g.strokePath (
                courbe,
                juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            g.setColour (palette.texteEfface);
            g.strokePath (
                courbe,
                juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        const juce::Rectangle<float> etiquette (zx, 6.5f + zh - lh, zw, lh);
        g.setColour (choisie ? palette.texte : palette.texteDiscret);
        g.setFont (ondara::police (10.5f, choisie));
        g.drawText (juce::String::fromUTF8 (ondara::NOMS_FORMES[i]),
                    juce::Rectangle<int> ((int) std::round (etiquette.getX()),
                                          (int) std::round (etiquette.getY()),
                                          (int) std::round (etiquette.getWidth()),
                                          (int) std::round (etiquette.getHeight())),
                    juce::Justification::centred,
                    false);
    }
}
