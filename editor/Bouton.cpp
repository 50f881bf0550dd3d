/*
 * Draws the editor's rotary knob and the window's resize corner. A knob's value lives in a child
 * slider tied to the parameter by an attachment; the slider takes the mouse but paints nothing,
 * and each change of its value repaints the knob around it. Painting then turns the slider's
 * position into an angle for the arc and needle, and its value into text. The slider's place and
 * the strip of text below it are computed separately, in resized and paint, and have to agree.
 */
#include "Controles.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

using ondara::paletteSurDecor;

// One instance shared by the knobs, built on first use and kept until the program ends.
OndaraEditor::SansDessin& OndaraEditor::sansDessin()
{
    static SansDessin instance;
    return instance;
}

namespace
{

// JUCE measures these angles clockwise from the top, so the arc ends at 495 degrees, that is 135,
// lower right.
constexpr float DEBUT_ARC = 3.926991f;  // 225 degrees, lower left
constexpr float COURSE_ARC = 4.712389f; // 270 degrees, the gap at the bottom

} // namespace

OndaraEditor::Bouton::Bouton (juce::AudioProcessorValueTreeState& arbre,
                              const juce::String& id,
                              juce::String t,
                              juce::String l,
                              juce::String u)
    : titre (std::move (t)), legende (std::move (l)), unite (std::move (u))
{
    glissiere.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    glissiere.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // The parameter stores its default as 0..1, while the slider works in real units, hence the
    // conversion.
    if (auto* parametre = arbre.getParameter (id))
        glissiere.setDoubleClickReturnValue (
            true, (double) parametre->convertFrom0to1 (parametre->getDefaultValue()));

    glissiere.setLookAndFeel (&sansDessin());
    glissiere.onValueChange = [this] { repaint(); };
    addAndMakeVisible (glissiere);

    // Gives the slider the parameter's range and value, then carries changes both ways. It refers
    // to the slider, so it is declared after it and destroyed first.
    attache = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (arbre, id, glissiere);
    // The knob itself ignores clicks, its texts included, but its child slider still receives
    // them.
    setInterceptsMouseClicks (false, true);
}

OndaraEditor::Bouton::~Bouton()
{
    glissiere.setLookAndFeel (nullptr);
}

void OndaraEditor::Bouton::resized()
{
    // The 58 px are the top margin of 6, the 46 px of text and a gap of 6. At a height of 150 the
    // slider ends at 98 and the text starts at 104.
    glissiere.setBounds (6, 6, std::max (getWidth() - 12, 0), std::max (getHeight() - 58, 0));
}

double OndaraEditor::Bouton::proportion()
{
    return juce::jlimit (0.0, 1.0, glissiere.valueToProportionOfLength (glissiere.getValue()));
}

juce::String OndaraEditor::Bouton::texteAffiche() const
{
    const double v = glissiere.getValue();

    // A formatter supplies the whole text: the unit is not added to it.
    if (texteValeur)
        return texteValeur (v);

    return juce::String ((juce::int64) std::llround (v)) + unite;
}

void OndaraEditor::Bouton::paint (juce::Graphics& g)
{
    const auto& palette = paletteSurDecor();
    const int w = getWidth();
    const int h = getHeight();

    const float p = (float) proportion();
    const auto b = glissiere.getBounds().toFloat();
    const juce::Rectangle<float> cadre (b.getX() + 3.0f,
                                        b.getY() + 3.0f,
                                        std::max (b.getWidth() - 6.0f, 0.0f),
                                        std::max (b.getHeight() - 6.0f, 0.0f));
    const float rayon = std::min (cadre.getWidth(), cadre.getHeight()) / 2.0f;
    const auto c = cadre.getCentre();
    const juce::PathStrokeType trait (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path piste;
    piste.addCentredArc (c.x, c.y, rayon, rayon, 0.0f, DEBUT_ARC, DEBUT_ARC + COURSE_ARC, true);
    g.setColour (palette.piste);
    g.strokePath (piste, trait);

    const float a = DEBUT_ARC + p * COURSE_ARC;
    // Near the minimum no arc is drawn, as its rounded ends would leave a dot on the track. The
    // limit is about 0.2 % of the travel.
    if (a - DEBUT_ARC > 0.01f)
    {
        juce::Path valeur;
        valeur.addCentredArc (c.x, c.y, rayon, rayon, 0.0f, DEBUT_ARC, a, true);
        g.setGradientFill (juce::ColourGradient (
            palette.violet, cadre.getBottomLeft(), palette.fuchsia, cadre.getTopRight(), false));
        g.strokePath (valeur, trait);
    }

    // Unit vector with y pointing down: at half travel the angle is 360 degrees and the needle
    // points straight up.
    const juce::Point<float> sens (std::sin (a), -std::cos (a));
    g.setColour (palette.texte);
    g.drawLine ({ c + sens * (0.45f * rayon), c + sens * (rayon - 2.0f) }, 3.0f);

    // At full height the strip splits into 18, 14 and 14 px. In a smaller knob the legend shrinks
    // first: a height of 25 leaves 18, 7 and 0, never a negative size.
    const int bande = std::min (h, 46);
    const int haut = h - bande;
    const int t1 = std::min (h, 18);
    const int t2 = std::min (bande - t1, 14);

    g.setFont (ondara::police (13.5f, true));
    g.drawText (titre,
                juce::Rectangle<float> (0.0f, (float) haut, (float) w, (float) t1),
                juce::Justification::centred);

    g.setColour (palette.texteDiscret);
    g.setFont (ondara::mono (11.5f));
    g.drawText (texteAffiche(),
                juce::Rectangle<float> (0.0f, (float) (haut + t1), (float) w, (float) t2),
                juce::Justification::centred);

    g.setFont (ondara::police (10.5f, false));
    g.drawFittedText (
        legende, { 0, haut + t1 + t2, w, bande - t1 - t2 }, juce::Justification::centred, 1, 0.8f);
}

OndaraEditor::SansDessin::~SansDessin() = default;

void OndaraEditor::SansDessin::drawRotarySlider (
    juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}

OndaraEditor::Look::~Look() = default;

void OndaraEditor::Look::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const float fw = (float) w;
    const float fh = (float) h;
    const float t = (float) std::min (w, h) * 0.075f;

    float i = 0.0f;
    // Four pairs of diagonals, starting at 0, 0.3, 0.6 and 0.9 of the side. The dark line is
    // shifted by one thickness to sit beside the light one. Both colours are transparent until the
    // owner sets them.
    for (int pas = 0; pas < 4; ++pas, i += 0.3f)
    {
        g.setColour (coinClair);
        g.drawLine (fw * i, fh + 1.0f, fw + 1.0f, fh * i, t);
        g.setColour (coinFonce);
        g.drawLine (fw * i + t, fh + 1.0f, fw + 1.0f, fh * i + t, t);
    }
}
