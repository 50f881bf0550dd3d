// Everything in the window that no control draws: the backdrop, the header,
// the curve display with its live position and meter, the section labels and
// the status line. Drawn in this order, later over earlier.

#include "../engine/PluginProcessor.h"
#include "../engine/Utf8.h"
#include "../engine/Vitesses.h"
#include "../velkora/decor/Fond.h"
#include "Controles.h"
#include "Logo.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

using ondara::utf8;

namespace
{

// Turns a raw parameter value into a table index, rounded to the nearest step and clamped to
// 0..dernier, so that a value past the end cannot index outside the table: 6.0 with dernier = 5
// gives 5.
int indice (float brut, int dernier)
{
    return juce::jlimit (0, dernier, (int) std::round (brut));
}

// The strips of the curve display around the plot.
struct Bandes
{
    // The display's area less 14 px on the left and right and 12 px at the top and bottom.
    juce::Rectangle<float> interieur;
    juce::Rectangle<float> haut; // the readouts' strip
};

// A 700 x 200 display gives a 672 x 176 interior and a 14 px strip at its top. The clamps turn an
// area smaller than its margins into an empty rectangle rather than one of negative size.
Bandes bandesDe (juce::Rectangle<int> zone)
{
    const juce::Rectangle<float> interieur ((float) zone.getX() + 14.0f,
                                            (float) zone.getY() + 12.0f,
                                            std::max ((float) zone.getWidth() - 28.0f, 0.0f),
                                            std::max ((float) zone.getHeight() - 24.0f, 0.0f));
    return { interieur, interieur.withHeight (std::min (14.0f, interieur.getHeight())) };
}

// Uses whatever colour or gradient the caller has set on g; the size is a diameter, not a radius.
void cercle (juce::Graphics& g, juce::Point<float> c, float diametre)
{
    g.fillEllipse (juce::Rectangle<float> (diametre, diametre).withCentre (c));
}

void contourCercle (juce::Graphics& g, juce::Point<float> c, float diametre, float epaisseur)
{
    g.drawEllipse (juce::Rectangle<float> (diametre, diametre).withCentre (c), epaisseur);
}

} // namespace

// Formats a linear gain as decibels with one decimal: 0.5 gives "-6.0".
juce::String OndaraEditor::texteVolume (float g)
{
    juce::String db;
    // The lower bound is -60 dB and also keeps zero out of the logarithm. The upper one avoids a
    // displayed "-0.0": 0.995 is about -0.04 dB and reads "0.0", while 0.99 reads "-0.1".
    if (g <= 0.001f)
        db = utf8 ("−∞");
    else if (g > 0.994f)
        db = "0.0";
    else
        db = juce::String (20.0 * std::log10 ((double) g), 1);
    return "volume " + db + " dB";
}

juce::String OndaraEditor::texteCycle() const
{
    // The clamp to 4 keeps the index within the five speed names that this lookup expects.
    const int vitesse = indice (valeurParametre ("vitesse"), 4);
    auto t = utf8 (modeSidechain() ? "un creux à chaque coup · durée " : "un cycle = ") +
             ondara::NOMS_VITESSES[vitesse];
    if (valeurParametre ("ternaire") > 0.5f)
        t += " ternaire";
    return t;
}

juce::String OndaraEditor::sousTitre() const
{
    return utf8 (modeSidechain() ? "l'effet sidechain lancé par une autre piste"
                                 : "l'effet sidechain calé sur ton tempo");
}

juce::String OndaraEditor::texteAnticipation() const
{
    // Until the host prepares the processor (a Standalone without an audio
    // device, for one) the look-ahead is not known yet: it is 6 ms at any rate.
    const double taux = processeur.getSampleRate();
    const int latence = processeur.moteur.latence;
    // Samples become milliseconds: 288 samples at 48000 Hz give 6. Testing taux first also avoids
    // a division by zero.
    const int ms = taux > 0.0 && latence > 0 ? (int) std::round ((double) latence * 1000.0 / taux) : 6;
    return "anticipation " + juce::String (ms) + " ms";
}

// Two sets of colours are in play: surDecor for the texts that lie directly on the backdrop,
// palette for the curve display, which fills its own background. The mode and shape choices are
// read once here and handed to peindreCourbe, so one pass cannot mix two states.
void OndaraEditor::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;
    const auto& surDecor = ondara::paletteSurDecor();
    const bool sidechain = modeSidechain();
    const bool perso = persoChoisi();

    decor->dessiner (g, getWidth(), getHeight());

    // Header: logo and subtitle, the subtitle left out rather than shortened.
    ondara::dessinerLogo (
        g,
        { (float) zoneTete.getX(), (float) zoneTete.getY() + (float) zoneTete.getHeight() / 2.0f },
        15.0f,
        surDecor.logoTexte,
        surDecor.logoDebut,
        surDecor.logoFin);
    {
        // The subtitle may run from 119 px after the header's left edge to 12 px before the mode
        // control. Capping gauche at droite makes the available width 0 rather than negative when
        // the header is too narrow.
        const int droite = (choixMode != nullptr ? choixMode->getX() : zoneTete.getRight()) - 12;
        const int gauche = std::min (zoneTete.getX() + 119, droite);
        const auto titre = sousTitre();
        const auto fonte = ondara::police (12.0f, false);
        if (fonte.getStringWidthFloat (titre) <= (float) (droite - gauche))
        {
            g.setColour (surDecor.texteDiscret);
            g.setFont (fonte);
            g.drawText (titre,
                        juce::Rectangle<int> (gauche, zoneTete.getY(), droite - gauche, zoneTete.getHeight()),
                        juce::Justification::centredLeft,
                        false);
        }
    }

    // The curve display: only its area is redrawn on each timer tick.
    if (g.clipRegionIntersects (zoneCourbe))
        peindreCourbe (g, palette, sidechain, perso);

    // Section labels and the detector help, dimmed in Tempo mode.
    g.setColour (surDecor.texteDiscret);
    g.setFont (ondara::police (10.5f, true));
    g.drawText (
        utf8 (sidechain ? "DURÉE DU CREUX" : "VITESSE"), zoneLibelleVitesse, juce::Justification::centred);

    // This label belongs to the window and not to choixEcoute, so the control's own transparency
    // does not reach it. The factor scales the colour's existing alpha: 255 becomes 82.
    auto discret = surDecor.texteDiscret;
    if (! sidechain)
        discret =
            discret.withAlpha ((juce::uint8) std::min (255, (int) std::round (discret.getAlpha() * 0.32f)));
    g.setColour (discret);
    g.drawText (utf8 ("DÉCLENCHÉ PAR"), zoneLibelleEcoute, juce::Justification::centred);

    // Reads the control rather than the parameter when it exists, so the help text matches the
    // segment shown; the control's callback repaints the window to bring it up to date.
    const bool autre = choixEcoute != nullptr ? choixEcoute->choix == 1 : valeurParametre ("ecoute") > 0.5f;
    g.setFont (ondara::police (10.5f, false));
    g.drawFittedText (utf8 (autre ? "un autre instrument :\nOndara écoute tout le son"
                                  : "un kick :\nOndara n'écoute que le grave"),
                      zoneAideEcoute,
                      juce::Justification::centredTop,
                      2,
                      0.8f);

    // Status line, in amber while Sidechain mode has nothing plugged in.
    const bool alerte = sidechain && ! sidechainPresent;
    g.setColour (alerte ? surDecor.ambre : surDecor.texteDiscret);
    g.setFont (ondara::police (11.0f, alerte));
    // The look-ahead text is drawn right-aligned in this same rectangle, so 118 px are kept free
    // for it and the status text is squeezed, then shortened, within the rest.
    g.drawFittedText (texteStatut,
                      zoneStatut.withWidth (std::max (zoneStatut.getWidth() - 118, 0)),
                      juce::Justification::centredLeft,
                      1,
                      0.85f);

    g.setColour (surDecor.texteDiscret);
    g.setFont (ondara::police (10.5f, false));
    g.drawText (texteAnticipation(), zoneStatut, juce::Justification::centredRight, false);
}

// Paints from back to front: panel, scale and grid, the filled dip, the editing marks in Perso,
// the live dot, then the meter and readouts. The curve, marks and dot share the valeur and ecran
// lambdas, which is what keeps them aligned; a change to the mapping has to go through those.
void OndaraEditor::peindreCourbe (juce::Graphics& g,
                                  const ondara::Palette& palette,
                                  bool sidechain,
                                  bool perso)
{
    const auto zone = zoneCourbe.toFloat();
    const auto cadre = cadreTrace();
    const float X0 = cadre.getX();
    const float Y0 = cadre.getY();
    const float W = cadre.getWidth();
    const float H = cadre.getHeight();
    const float d = profondeur();

    // A local copy taken once, so the curve, its points and its handles all describe the same
    // shape throughout this paint. It comes from the processor and not from formeEnCours.
    const auto formeUtilisateur = processeur.lireFormePerso();
    // In Perso the raw value 6 is clamped to 5, which does no harm because valeur then ignores
    // type.
    const int type = indice (valeurParametre ("forme"), 5);
    const auto valeur = [&] (float x)
    { return perso ? formeUtilisateur.valeur (x) : ondara::courbe (type, x); };
    const auto ecran = [&] (float x, float y) { return ecranDans (cadre, d, x, y); };

    g.setColour (palette.panneau);
    g.fillRoundedRectangle (zone, 10.0f);
    g.setColour (palette.bordure);
    g.drawRoundedRectangle (zone, 10.0f, 1.0f);

    // Level scale.
    if (W > 0.0f)
    {
        const std::pair<float, const char*> niveaux[] = { { Y0, "100 %" },
                                                          { Y0 + H / 2.0f, "50 %" },
                                                          { Y0 + H, "0" } };
        g.setFont (ondara::mono (9.0f));
        for (const auto& [y, libelle] : niveaux)
        {
            // Rounded to a whole pixel so the 1 px line stays sharp.
            const float ly = std::round (y);
            // The exact float comparison works because the first entry holds Y0 itself, unchanged
            // by any arithmetic.
            g.setColour (y == Y0 ? palette.grilleForte : palette.grille);
            g.fillRect (juce::Rectangle<float> (X0, ly, W, 1.0f));
            g.setColour (palette.texteDiscret);
            g.drawText (libelle,
                        juce::Rectangle<float> (zone.getX() + 10.0f, ly - 6.0f, 34.0f, 12.0f),
                        juce::Justification::centredLeft,
                        true);
        }
    }

    // Sixteenths while drawing a shape, quarters always.
    if (H > 0.0f)
        for (int k = 1; k < 16; ++k)
        {
            // k = 4, 8 and 12 are the quarters; at W = 400 they fall 100, 200 and 300 px from X0.
            // The plot's two edges, k = 0 and 16, get no line.
            const bool quart = k % 4 == 0;
            if (! quart && ! perso)
                continue;
            g.setColour (quart ? palette.grille : palette.grilleFine);
            g.fillRect (juce::Rectangle<float> (std::round (X0 + W * (float) k / 16.0f), Y0, 1.0f, H));
        }

    // The dip: a drop from full volume at the cycle's start, then the shape.
    {
        // About one segment per pixel, with at least 80 so that a narrow plot still shows a smooth
        // curve. The loop includes n, so the last sample falls exactly at t = 1.
        const int n = std::max ((int) W, 80);
        juce::Path trace;
        trace.startNewSubPath (X0, Y0);
        for (int i = 0; i <= n; ++i)
        {
            const float t = (float) i / (float) n;
            trace.lineTo (ecran (t, valeur (t)));
        }

        // The fill needs a closed outline down to the plot's bottom, but the stroke must not
        // follow that edge or the right side, hence a separate copy.
        auto aire = trace;
        aire.lineTo (X0 + W, Y0 + H);
        aire.lineTo (X0, Y0 + H);
        aire.closeSubPath();

        // Keeps the gradient's two ends at least 1 px apart, even when the plot has no width.
        const float fin = X0 + std::max (W, 1.0f);
        g.setGradientFill (juce::ColourGradient (palette.violet.withAlpha ((juce::uint8) 0x33),
                                                 X0,
                                                 0.0f,
                                                 palette.fuchsia.withAlpha ((juce::uint8) 0x33),
                                                 fin,
                                                 0.0f,
                                                 false));
        g.fillPath (aire);
        g.setGradientFill (
            juce::ColourGradient (palette.violet, X0, 0.0f, palette.fuchsia, fin, 0.0f, false));
        g.strokePath (
            trace, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (perso)
    {
        const auto& pts = formeUtilisateur.points;
        const int nb = (int) pts.size();

        // Handle j belongs to the segment from point j to point j + 1, the same numbering as
        // poigneeSurvolee and poigneeTiree. Five points give handles 0 to 3 at most; with fewer
        // than two points the loop does not run.
        for (int j = 0; j + 1 < nb; ++j)
        {
            if (! porteUnePoignee (pts[(size_t) j], pts[(size_t) j + 1]))
                continue;
            // The handle sits on the curve itself at the segment's middle, not on the straight
            // line between its points, so it follows the curvature. Points at x = 0.25 and 0.75
            // put it at 0.5.
            const float m = juce::jlimit (0.0f, 1.0f, (pts[(size_t) j].x + pts[(size_t) j + 1].x) / 2.0f);
            const auto c = ecran (m, formeUtilisateur.valeur (m));
            const bool actif = j == poigneeSurvolee || j == poigneeTiree;
            // Filling with the panel colour hides the curve underneath and makes the handle look
            // hollow, unlike the points.
            g.setColour (palette.panneau);
            cercle (g, c, 9.0f);
            g.setColour (actif ? palette.fuchsia : palette.violet.withAlpha ((juce::uint8) 0xD9));
            contourCercle (g, c, 9.0f, actif ? 2.0f : 1.5f);
        }

        // Drawn after the handles so that a point stays visible where they overlap; a higher index
        // covers a lower one.
        for (int i = 0; i < nb; ++i)
        {
            const auto c = ecran (pts[(size_t) i].x, pts[(size_t) i].y);
            const bool actif = i == pointSurvole || i == pointTire;
            const float diametre = actif ? 14.0f : 11.0f;
            g.setColour (actif ? palette.fuchsia : palette.violet);
            cercle (g, c, diametre);
            g.setColour (actif ? palette.contourPointActif : palette.contourPoint);
            contourCercle (g, c, diametre, actif ? 2.0f : 1.5f);
        }
    }

    // At so shallow a depth there is hardly a curve to see, so a hint is written over the plot: 4
    // % shows it, 6 % does not.
    if (d < 0.05f)
    {
        g.setColour (palette.texteSecondaire);
        g.setFont (ondara::police (12.5f, true));
        g.drawText (utf8 ("monte la Quantité pour voir ta forme"), cadre, juce::Justification::centred, true);
    }

    // Live position: on the curve while a dip runs, resting at the top right
    // between dips in Sidechain mode.
    juce::Point<float> point;
    if (phase >= 0.0f)
    {
        // A negative phase means no dip is running; one past the end is held at 1, the curve's
        // last position.
        const float q = std::min (phase, 1.0f);
        point = ecran (q, valeur (q));
        if (H > 0.0f)
        {
            g.setColour (palette.curseur);
            g.fillRect (juce::Rectangle<float> (std::round (point.x), Y0, 1.0f, H));
        }
    }
    else
    {
        point = { X0 + W, Y0 };
    }

    if (eclat > 0.0f)
    {
        // The halo fades with eclat: 1 gives an alpha of 89, 0.5 gives 45. It goes under the dot,
        // which is drawn next.
        g.setColour (palette.fuchsia.withAlpha ((juce::uint8) std::round (eclat * 0.35f * 255.0f)));
        cercle (g, point, 26.0f);
    }
    g.setColour (phase >= 0.0f ? palette.texte : palette.texteDiscret);
    cercle (g, point, 9.0f);

    const auto bandes = bandesDe (zoneCourbe);

    if (sidechain)
    {
        // The meter takes the rightmost 12 px of the plot's Tempo-mode width.
        const float largeurTempo = cadreTrace (false).getWidth();
        // With X0 = 50 and a Tempo-mode width of 600, the meter spans x = 638 to 650. Taking X0,
        // Y0 and H from the current frame relies on both modes' frames sharing their left edge,
        // top and height.
        const float m = std::min (12.0f, largeurTempo);
        const juce::Rectangle<float> M (X0 + largeurTempo - m, Y0, m, H);

        g.setColour (palette.fondEnfonce);
        g.fillRoundedRectangle (M, 3.0f);
        g.setColour (palette.contour);
        g.drawRoundedRectangle (M, 3.0f, 1.0f);

        if (sidechainPresent && niveauDb > -60.0f)
        {
            // The meter covers -60 to 0 dB, so -30 dB fills half of it. The threshold below uses
            // the same scale, which lets the bar be read against its line.
            const float f = juce::jlimit (0.0f, 1.0f, (niveauDb + 60.0f) / 60.0f);
            // The gradient spans the whole meter rather than the bar, so a given level has the
            // same colour however high the bar rises.
            g.setGradientFill (juce::ColourGradient (
                palette.violet, 0.0f, M.getBottom(), palette.fuchsia, 0.0f, M.getY(), false));
            // The bar is inset by 1.5 px on every side to leave the outline visible: half of a 160
            // px meter is drawn 77 px high. Bars under 3 px are clamped to no height.
            g.fillRoundedRectangle (M.getX() + 1.5f,
                                    M.getBottom() - f * M.getHeight() + 1.5f,
                                    std::max (M.getWidth() - 3.0f, 0.0f),
                                    std::max (f * M.getHeight() - 3.0f, 0.0f),
                                    2.0f);
        }

        // A threshold of -24 dB gives gs = 0.6. The mark is 2 px thick, centred on that height,
        // and overhangs the meter by 5 px on each side.
        const float gs = juce::jlimit (0.0f, 1.0f, (valeurParametre ("seuil") + 60.0f) / 60.0f);
        const float ys = M.getBottom() - gs * M.getHeight();
        // A fresh flash, eclat = 1, paints the mark fully fuchsia; it blends back to the text
        // colour as eclat falls.
        g.setColour (eclat > 0.0f ? palette.fuchsia.interpolatedWith (palette.texte, 1.0f - eclat)
                                  : palette.texte);
        g.fillRect (juce::Rectangle<float> (M.getX() - 5.0f, ys - 1.0f, M.getWidth() + 10.0f, 2.0f));

        g.setColour (palette.texteDiscret);
        g.setFont (ondara::mono (9.0f));
        g.drawText (utf8 ("entrée"),
                    juce::Rectangle<float> (
                        M.getCentreX() - 24.0f, bandes.haut.getY(), 48.0f, bandes.haut.getHeight()),
                    juce::Justification::centred,
                    true);
    }

    // Readouts in the top strip.
    auto boite =
        bandes.haut.withWidth (std::max (bandes.interieur.getWidth() - (sidechain ? 56.0f : 0.0f), 0.0f));
    // In Sidechain mode boite has already given up 56 px on the right, where the meter's caption
    // stands.
    g.setColour (palette.texteDiscret);
    g.setFont (ondara::mono (10.0f));
    if (perso)
    {
        // Called for its effect on boite: the strip it returns, up to 128 px, is left without text
        // here.
        boite.removeFromRight (std::min (128.0f, boite.getWidth()));
        g.drawText (utf8 ("glisse les points · double-clic : ajouter / enlever · petits ronds : arrondi"),
                    boite,
                    juce::Justification::centredLeft,
                    true);
    }
    else
    {
        // Both readouts share boite, one from each end, with nothing to separate them if it
        // becomes too narrow.
        g.drawText (texteCycle(), boite, juce::Justification::centredLeft, true);
        g.drawText (texteVolume (gain), boite, juce::Justification::centredRight, false);
    }
}
