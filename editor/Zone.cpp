/*
 * Shows a frequency band on a logarithmic axis from 20 Hz to 20 kHz and lets the mouse move either
 * edge or the whole band. sous turns a mouse position into a part, 0 for the low edge, 1 for the
 * high edge, 2 for the band between them and -1 for none, and hovering, dragging and
 * double-clicking all rely on it. A press opens a gesture on each parameter concerned, the drag
 * writes values inside it, and finirGlisse closes it. The displayed edges change only when the
 * attachments call back.
 */
#include "../engine/PluginProcessor.h"
#include "../engine/Utf8.h"
#include "Controles.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

using ondara::utf8;

OndaraEditor::Zone::Zone (juce::RangedAudioParameter& bas, juce::RangedAudioParameter& haut)
    : attacheBas (bas,
                  [this] (float v)
                  {
                      valeurBas = v;
                      repaint();
                  }),
      attacheHaut (haut,
                   [this] (float v)
                   {
                       valeurHaut = v;
                       repaint();
                   })
{
    attacheBas.sendInitialUpdate();
    attacheHaut.sendInitialUpdate();
}

OndaraEditor::Zone::~Zone()
{
    // Closed mid-drag: the host still hears the end of each gesture it heard begin.
    finirGlisse();
}

void OndaraEditor::Zone::finirGlisse()
{
    if (partieTiree == 0 || partieTiree == 2)
        attacheBas.endGesture();
    if (partieTiree == 1 || partieTiree == 2)
        attacheHaut.endGesture();

    // Makes a second call harmless: after a normal mouseUp, the destructor finds nothing left to
    // end.
    partieTiree = -1;
}

// The bar leaves the bottom 14 px to the tick labels.
float OndaraEditor::Zone::largeurBarre() const
{
    return std::max ((float) getWidth() - 1.0f, 0.0f);
}

float OndaraEditor::Zone::hauteurBarre() const
{
    return std::max (std::max ((float) getHeight() - 14.0f, 0.0f) - 1.0f, 0.0f);
}

// The axis is inset by 7 px at each end of the bar, leaving room for the handles: at a width of
// 315 the bar is 314 px wide and the axis 300, from 7.5 to 307.5.
float OndaraEditor::Zone::largeurAxe() const
{
    return std::max (std::max ((float) getWidth() - 1.0f, 0.0f) - 14.0f, 0.0f);
}

float OndaraEditor::Zone::positionDe (float hz) const
{
    if (hz < 20.0f)
        return 7.5f;

    // 1000 is 20000 / 20, so each third of the axis is a factor of ten: on a 300 px axis, 200 Hz
    // falls at 7.5 + 100 = 107.5. Values outside the range stop at the ends.
    return 7.5f + largeurAxe() * std::log (std::min (hz, 20000.0f) / 20.0f) / std::log (1000.0f);
}

double OndaraEditor::Zone::frequenceA (int x) const
{
    // The inverse of positionDe. The max avoids a division by zero on a control too narrow to have
    // an axis, and positions beyond either end give 20 Hz or 20 kHz.
    const double t = ((double) x - 7.5) / std::max ((double) largeurAxe(), 1.0);
    return t < 0.0 ? 20.0 : 20.0 * std::pow (1000.0, std::min (t, 1.0));
}

int OndaraEditor::Zone::sous (juce::Point<int> p) const
{
    if (! actif)
        return -1;

    const float x = (float) p.x;
    const float y = (float) p.y;

    if (! (0.0f < x && 0.0f < y && x < 0.5f + largeurBarre() && y < 0.5f + hauteurBarre()))
        return -1;

    const float xB = positionDe (valeurBas);
    const float xH = positionDe (valeurHaut);
    const float dB = std::abs (x - xB);
    const float dH = std::abs (x - xH);

    // Within 9 px of an edge; a tie goes to the low edge.
    if (std::min (dB, dH) <= 9.0f)
        return dH < dB ? 1 : 0;

    // The edges were tested first, so the middle can be grabbed only when they are more than 18 px
    // apart. On a 300 px axis an octave is about 30 px, which leaves some 12 px.
    return xB < x && x < xH ? 2 : -1;
}

void OndaraEditor::Zone::mouseMove (const juce::MouseEvent& e)
{
    const int k = sous (e.getPosition());

    if (! actif)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (k == 2)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (k >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    if (k != partieSurvolee)
    {
        partieSurvolee = k;
        repaint();
    }
}

void OndaraEditor::Zone::mouseExit (const juce::MouseEvent&)
{
    if (partieSurvolee != -1)
    {
        partieSurvolee = -1;
        repaint();
    }
}

void OndaraEditor::Zone::mouseDown (const juce::MouseEvent& e)
{
    if (! actif)
    {
        // The owner switches the band mode on; this press drags nothing.
        if (surClicInactif)
            surClicInactif();
        // partieTiree stays at -1, so even if the callback has just set actif, the rest of this
        // press moves nothing and ends no gesture.
        return;
    }

    partieTiree = sous (e.getPosition());
    // Kept for the whole drag: moving the band scales these starting values, not the current ones,
    // so rounding and limits met on the way do not build up.
    basDepart = (double) valeurBas;
    hautDepart = (double) valeurHaut;
    frequenceDepart = frequenceA (e.x);

    if (partieTiree == 0 || partieTiree == 2)
        attacheBas.beginGesture();
    if (partieTiree == 1 || partieTiree == 2)
        attacheHaut.beginGesture();
}

void OndaraEditor::Zone::mouseDrag (const juce::MouseEvent& e)
{
    if (partieTiree < 0)
        return;

    const double c = frequenceA (e.x);

    if (partieTiree == 0)
    {
        // At least an octave under the high edge, at most 10 kHz.
        const double plafond = std::max (std::min ((double) valeurHaut / 2.0, 10000.0), 20.0);
        // With the high edge at 1000 Hz the ceiling is 500, so a cursor at 800 Hz gives 500. The
        // outer max keeps the ceiling from falling below the 20 Hz floor.
        attacheBas.setValueAsPartOfGesture ((float) (c < 20.0 ? 20.0 : std::min (c, plafond)));
    }
    else if (partieTiree == 1)
    {
        const double plancher = std::max (2.0 * (double) valeurBas, 40.0);
        attacheHaut.setValueAsPartOfGesture ((float) (c < plancher ? plancher : std::min (c, 20000.0)));
    }
    else
    {
        // The whole band moves by a ratio, so it keeps its width in octaves.
        const double lo = 20.0 / basDepart;
        // The limits apply to the ratio, not to each edge, so both stop together. From 100–1000
        // Hz, r may run from 0.2 to 20: a press at 300 Hz dragged to 600 gives 200–2000, and
        // dragged to the far right gives 2000–20000. Both starting values must be above zero.
        const double hi = std::min (10000.0 / basDepart, 20000.0 / hautDepart);
        double r = c / frequenceDepart;
        r = r < lo ? lo : std::min (r, hi);
        attacheBas.setValueAsPartOfGesture ((float) (r * basDepart));
        attacheHaut.setValueAsPartOfGesture ((float) (r * hautDepart));
    }
}

void OndaraEditor::Zone::mouseUp (const juce::MouseEvent&)
{
    finirGlisse();
    // Needed even if no value changed, because paint lights the handles from partieTiree.
    repaint();
}

void OndaraEditor::Zone::mouseDoubleClick (const juce::MouseEvent& e)
{
    // An edge pushed to the end of the audible range.
    const int k = sous (e.getPosition());

    if (k == 0)
        attacheBas.setValueAsCompleteGesture (20.0f);
    else if (k == 1)
        attacheHaut.setValueAsCompleteGesture (20000.0f);
}

juce::String OndaraEditor::Zone::texteBande() const
{
    if (! actif)
        return "tout le son se creuse";

    // paint uses the same two thresholds, so the wording and the filled area agree on when an end
    // counts as open.
    const bool depuisLeBas = valeurBas <= 20.5f;
    const bool jusquEnHaut = valeurHaut >= 19900.0f;

    if (depuisLeBas && jusquEnHaut)
        return "tout le son";
    if (depuisLeBas)
        return utf8 ("le grave, jusqu'à ") + OndaraProcessor::texteHz (valeurHaut);
    if (jusquEnHaut)
        return utf8 ("l'aigu, à partir de ") + OndaraProcessor::texteHz (valeurBas);

    return OndaraProcessor::texteHz (valeurBas) + utf8 (" – ") + OndaraProcessor::texteHz (valeurHaut);
}

void OndaraEditor::Zone::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    const float bw = largeurBarre();
    const float bh = hauteurBarre();
    const float yb = 0.5f + bh;
    const float axe = largeurAxe();
    const float xB = positionDe (valeurBas);
    const float xH = positionDe (valeurHaut);
    const juce::Rectangle<float> barre (0.5f, 0.5f, bw, bh);

    g.setColour (palette.fondEnfonce);
    g.fillRoundedRectangle (barre, 7.0f);

    // An open end is filled to the edge of the bar, 7 px beyond the axis. When inactive, the whole
    // bar is filled, only paler.
    const float gauche = actif && valeurBas > 20.5f ? xB : 0.5f;
    const float droite = actif && valeurHaut < 19900.0f ? xH : 0.5f + bw;
    {
        const juce::Graphics::ScopedSaveState etat (g);
        juce::Path arrondi;
        arrondi.addRoundedRectangle (barre, 7.0f);
        g.reduceClipRegion (arrondi);

        const juce::uint8 alpha = actif ? 0x6B : 0x29;
        // The gradient is anchored to the bar, not to the band, so the colours stay in place while
        // the band moves over them.
        g.setGradientFill (juce::ColourGradient (palette.violetFonce.withAlpha (alpha),
                                                 0.5f,
                                                 0.0f,
                                                 palette.fuchsiaFonce.withAlpha (alpha),
                                                 0.5f + bw,
                                                 0.0f,
                                                 false));
        g.fillRect (juce::Rectangle<float> (gauche, 0.5f, std::max (droite - gauche, 0.0f), bh));
    }

    g.setColour (palette.contour);
    g.drawRoundedRectangle (barre, 7.0f, 1.0f);

    // Ticks at 100 Hz, 1 kHz and 10 kHz: log10 (f / 20) / 3.
    const float phis[] = { 0.23299f, 0.5663233f, 0.89965665f };
    const char* const etiquettes[] = { "100", "1 k", "10 k" };
    g.setFont (ondara::mono (9.0f));

    for (int i = 0; i < 3; ++i)
    {
        const float x = 7.5f + axe * phis[i];
        g.setColour (palette.traitZone);
        g.drawVerticalLine ((int) std::round (x), yb - 7.0f, yb - 1.0f);
        g.setColour (ondara::paletteSurDecor().texteDiscret);
        g.drawText (etiquettes[i],
                    juce::Rectangle<float> (x - 20.0f, yb + 2.0f, 40.0f, 12.0f),
                    juce::Justification::centred);
    }

    const auto texte = texteBande();
    const auto police = ondara::police (11.5f, true);
    g.setFont (police);

    if (! actif)
    {
        g.setColour (palette.texteSecondaire);
        g.drawText (texte, juce::Rectangle<float> (0.5f, 0.5f, bw, bh), juce::Justification::centred, false);
        return;
    }

    // The text goes inside the band if it fits with 22 px to spare, else to the right of the high
    // edge, else to the left of the low one. With n = 100, a 130 px band holds it; a 60 px band
    // needs 116 px free on the right.
    const float n = police.getStringWidthFloat (texte) + 4.0f;
    juce::Rectangle<float> place;
    if (xH - xB >= n + 22.0f)
        place = { xB, 0.5f, xH - xB, bh };
    else if ((0.5f + bw) - xH >= n + 16.0f)
        place = { xH + 12.0f, 0.5f, n, bh };
    else
        place = { xB - 12.0f - n, 0.5f, n, bh };

    g.setColour (palette.texte);
    g.drawText (texte, place, juce::Justification::centred, false);

    const auto bord = [&] (float x, int partie)
    {
        // Dragging the whole band lights both handles, while merely hovering over its middle
        // lights neither.
        const bool allume = partieTiree == partie || partieTiree == 2 || partieSurvolee == partie;
        g.setColour (allume ? palette.fuchsia : palette.poignee);
        g.fillRect (juce::Rectangle<float> (x - 1.0f, 2.5f, 2.0f, std::max (bh - 4.0f, 0.0f)));
        g.fillRoundedRectangle (x - 3.5f, bh / 2.0f + 0.5f - 8.0f, 7.0f, 16.0f, 3.0f);
    };

    bord (xB, 0);
    bord (xH, 1);
}
