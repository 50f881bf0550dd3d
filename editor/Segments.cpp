/*
 * Draws three pill-shaped controls and turns clicks on them into parameter changes or a callback.
 * Segments and Interrupteur do not store a click themselves: mouseUp sends the new value to the
 * parameter attachment, whose lambda then updates the displayed state, repaints and calls the
 * owner's callback. Automation and clicks therefore reach the screen by the same path. Pilule has
 * no parameter and just calls surClic. Painting reads the current palette each time, so a change
 * of palette shows at the next repaint.
 */
#include "Controles.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace
{

// The full pill that outlines every one of these controls.
juce::Rectangle<float> pilule (const juce::Component& c)
{
    // The half-pixel inset puts a 1 px stroke on whole pixels: at a width of 100 the outline runs
    // from 0.5 to 99.5 and its stroke covers 0 to 100. The max calls keep the size from going
    // negative when the component has no area.
    return { 0.5f,
             0.5f,
             std::max ((float) c.getWidth() - 1.0f, 0.0f),
             std::max ((float) c.getHeight() - 1.0f, 0.0f) };
}

void remplirSelection (juce::Graphics& g, juce::Rectangle<float> r, const ondara::Palette& palette)
{
    // Both ends share the same y, so the colour varies only from left to right. It spans r itself,
    // so a single selected segment shows the whole gradient.
    g.setGradientFill (juce::ColourGradient (
        palette.violetFonce, r.getX(), 0.0f, palette.fuchsiaFonce, r.getRight(), 0.0f, false));
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
}

void contour (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour couleur)
{
    g.setColour (couleur);
    g.drawRoundedRectangle (r, r.getHeight() / 2.0f, 1.0f);
}

bool dedans (const juce::Component& c, const juce::MouseEvent& e)
{
    // JUCE sends mouseUp to the component that took the press, wherever the button is released, so
    // the position has to be tested here.
    return c.getLocalBounds().contains (e.getPosition());
}

} // namespace

// ---------------------------------------------------------------------------

OndaraEditor::Segments::Segments (juce::RangedAudioParameter& parametre,
                                  juce::StringArray l,
                                  std::function<void()> rappel)
    : libelles (std::move (l)), surChangement (std::move (rappel)),
      attache (parametre,
               [this] (float x)
               {
                   // The attachment gives the plain value, not the 0 to 1 one. Rounding makes it
                   // an index and the clamp keeps it on a label: with three labels, 1.0 gives 1
                   // and 7.0 gives 2. An empty list gives 0.
                   choix = juce::jlimit (0, std::max (libelles.size() - 1, 0), (int) std::round (x));
                   repaint();
                   if (surChangement)
                       surChangement();
               })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Runs the lambda above once, so choix matches the parameter before the first paint. That also
    // calls surChangement, so the owner's callback must be able to run while this object is still
    // being constructed.
    attache.sendInitialUpdate();
}

OndaraEditor::Segments::~Segments() = default;

int OndaraEditor::Segments::segmentA (juce::Point<int> p) const
{
    const int n = libelles.size();

    // -1 means no segment: it equals no index in paint, and mouseUp refuses it.
    if (! actif || n < 1)
        return -1;

    // Integer division of the width into n parts: at 300 px with three labels, x = 150 gives 450 /
    // 300 = 1. x = 300 would give 3, which the clamp brings back to 2.
    return juce::jlimit (0, n - 1, n * p.x / std::max (getWidth(), 1));
}

void OndaraEditor::Segments::mouseMove (const juce::MouseEvent& e)
{
    const int k = segmentA (e.getPosition());

    if (k != segmentSurvole)
    {
        segmentSurvole = k;
        repaint();
    }
}

void OndaraEditor::Segments::mouseExit (const juce::MouseEvent&)
{
    segmentSurvole = -1;
    repaint();
}

void OndaraEditor::Segments::mouseUp (const juce::MouseEvent& e)
{
    // Pressing on one segment and releasing outside the control changes nothing.
    if (! actif || ! dedans (*this, e))
        return;

    const int k = segmentA (e.getPosition());

    if (k >= 0 && k != choix)
        attache.setValueAsCompleteGesture ((float) k);
}

void OndaraEditor::Segments::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    const auto r = pilule (*this);

    g.setColour (palette.surface);
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
    contour (g, r, palette.contour);

    const int n = libelles.size();
    if (n < 1)
        return;

    const float s = ((float) getWidth() - 1.0f) / (float) n;
    g.setFont (ondara::police (12.5f, true));

    for (int i = 0; i < n; ++i)
    {
        // At a width of 301 with three labels, s is 100 and the cells are 95 px wide, starting at
        // 3, 103 and 203: 5 px separate neighbours and 3 px remain around the row.
        const juce::Rectangle<float> cellule (0.5f + (float) i * s + 2.5f,
                                              3.0f,
                                              std::max (s - 5.0f, 0.0f),
                                              std::max ((float) getHeight() - 6.0f, 0.0f));

        if (i == choix)
        {
            remplirSelection (g, cellule, palette);
        }
        else if (i == segmentSurvole)
        {
            g.setColour (palette.survol);
            g.fillRoundedRectangle (cellule, cellule.getHeight() / 2.0f);
        }

        g.setColour (i == choix ? palette.texteSurAccent : palette.texteSecondaire);
        g.drawText (libelles[i], cellule, juce::Justification::centred);
    }
}

// ---------------------------------------------------------------------------

OndaraEditor::Interrupteur::Interrupteur (juce::RangedAudioParameter& parametre,
                                          juce::String l,
                                          std::function<void()> rappel)
    : libelle (std::move (l)), surChangement (std::move (rappel)), attache (parametre,
                                                                            [this] (float x)
                                                                            {
                                                                                allume = x > 0.5f;
                                                                                repaint();
                                                                                if (surChangement)
                                                                                    surChangement();
                                                                            })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attache.sendInitialUpdate();
}

OndaraEditor::Interrupteur::~Interrupteur() = default;

void OndaraEditor::Interrupteur::mouseEnter (const juce::MouseEvent&)
{
    survole = true;
    repaint();
}

void OndaraEditor::Interrupteur::mouseExit (const juce::MouseEvent&)
{
    survole = false;
    repaint();
}

void OndaraEditor::Interrupteur::mouseUp (const juce::MouseEvent& e)
{
    // The value sent is the opposite of the state shown, so it relies on allume following the
    // parameter, automation included.
    if (dedans (*this, e))
        attache.setValueAsCompleteGesture (allume ? 0.0f : 1.0f);
}

void OndaraEditor::Interrupteur::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    const auto r = pilule (*this);

    if (allume)
    {
        remplirSelection (g, r, palette);
    }
    else
    {
        g.setColour (survole ? palette.survol : palette.surface);
        g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
        contour (g, r, survole ? palette.violet : palette.contour);
    }

    g.setColour (allume ? palette.texteSurAccent : palette.texteSecondaire);
    g.setFont (ondara::police (12.0f, true));
    // One line, with 8 px kept free on each side; a long label is squeezed to 80 % of its width
    // before JUCE shortens it.
    g.drawFittedText (libelle,
                      { 8, 0, std::max (getWidth() - 16, 0), std::max (getHeight(), 0) },
                      juce::Justification::centred,
                      1,
                      0.8f);
}

// ---------------------------------------------------------------------------

OndaraEditor::Pilule::Pilule (juce::String l) : libelle (std::move (l))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

OndaraEditor::Pilule::~Pilule() = default;

void OndaraEditor::Pilule::mouseEnter (const juce::MouseEvent&)
{
    survole = true;
    repaint();
}

void OndaraEditor::Pilule::mouseExit (const juce::MouseEvent&)
{
    survole = false;
    repaint();
}

void OndaraEditor::Pilule::mouseUp (const juce::MouseEvent& e)
{
    // surClic may be unset, and calling an empty std::function would throw.
    if (dedans (*this, e) && surClic)
        surClic();
}

void OndaraEditor::Pilule::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    const auto r = pilule (*this);

    if (accent)
    {
        remplirSelection (g, r, palette);

        if (survole)
        {
            g.setColour (palette.refletAccent);
            g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
        }

        g.setColour (palette.texteSurAccent);
        g.setFont (ondara::police (13.5f, true));
    }
    else
    {
        g.setColour (survole ? palette.surbrillance : palette.surface);
        g.fillRoundedRectangle (r, r.getHeight() / 2.0f);
        contour (g, r, survole ? palette.violet : palette.contour);
        g.setColour (survole ? palette.texte : palette.texteSecondaire);
        g.setFont (ondara::police (12.5f, true));
    }

    g.drawText (libelle, getLocalBounds(), juce::Justification::centred);
}
