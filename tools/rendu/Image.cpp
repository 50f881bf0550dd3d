/*
 * Draws one render as a picture, from the columns of an Apercu and the texts of a Legende.
 * dessinerApercu paints the caption, the frames, the bar lines, the waves, the triggers, the gain
 * and the axis in that order, later parts over earlier ones. A column is one pixel wide, so their
 * count sets the plot's width, and times are placed on it in proportion to the duration. The
 * helpers choose round steps, write times and draw a track's frame.
 */
#include "Image.h"

#include "../../engine/Utf8.h"
#include "editor/Logo.h"
#include "editor/Palette.h"

#include <algorithm>
#include <cmath>

namespace ondara::rendu
{

namespace
{

// Layout in pixels. With COLONNES_IMAGE columns the plot ends at 84 + 1492 = 1576, 24 short of the
// right edge. The input covers 70 to 245, the output 257 to 432, and the axis lies 10 below:
// moving one means checking the others.
constexpr float X0 = 84.0f;
constexpr float HAUT_ENTREE = 70.0f;
constexpr float HAUT_SORTIE = 257.0f;
constexpr float HAUTEUR_PISTE = 175.0f;
constexpr float HAUT_AXE = 442.0f;

// A round step giving at most `maximum` marks over `duree`.
double pas (double duree, int maximum, std::initializer_list<double> candidats)
{
    // The candidates must rise, since the first that fits wins: 60 s with at most 16 steps passes
    // over 2 (30 steps) and takes 5 (12 steps).
    for (const auto p : candidats)
        if (duree / p <= maximum)
            return p;

    // Beyond the last candidate, the smallest multiple of it that is enough: for 100000 s, 100000
    // / (3600 * 16) rounds up to 2 and the step is 7200. The list must not be empty.
    return *(candidats.end() - 1) * std::ceil (duree / (*(candidats.end() - 1) * maximum));
}

// Written with a decimal comma: 2.5 on a half-second scale reads "2,5 s", and 75 on a 60 s scale
// reads "1:15". From 600 s on, minutes are used whatever the step.
juce::String texteSecondes (double s, double pasSecondes)
{
    if (pasSecondes >= 60.0 || s >= 600.0)
    {
        // Rounded before the split, so that 119.7 s gives 2:00 and not 1:60.
        const int total = (int) std::lround (s);
        return juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2);
    }

    const int decimales = pasSecondes < 1.0 ? 1 : 0;
    return juce::String (s, decimales).replaceCharacter ('.', ',') + " s";
}

struct Piste
{
    juce::Rectangle<float> cadre;
    float milieu() const { return cadre.getCentreY(); }
    // Half the height that a wave or the gain may use: 0.46 * 175 = 80.5 of the 87.5 pixels there
    // are, which keeps peaks 7 pixels off the frame.
    float demi() const { return cadre.getHeight() * 0.46f; }
};

void dessinerCadre (juce::Graphics& g, const Palette& p, const Piste& piste, const juce::String& nom)
{
    g.setColour (p.panneau);
    g.fillRoundedRectangle (piste.cadre, 6.0f);
    g.setColour (p.bordure);
    g.drawRoundedRectangle (piste.cadre.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (p.grille);
    g.drawHorizontalLine ((int) piste.milieu(), piste.cadre.getX(), piste.cadre.getRight());
    g.setColour (p.texteDiscret);
    g.setFont (police (13.0f, false));
    g.drawText (nom,
                juce::Rectangle<float> (8.0f, piste.cadre.getY(), X0 - 16.0f, 20.0f),
                juce::Justification::centredRight);
}

} // namespace

juce::Image dessinerApercu (const Apercu& apercu, const Legende& legende)
{
    const Palette& p = *paletteActuelle;
    juce::Image image (juce::Image::ARGB, LARGEUR_IMAGE, HAUTEUR_IMAGE, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (p.fond);

    const auto& cols = apercu.colonnes();
    const float largeur = (float) cols.size();
    const double duree = (double) apercu.longueur() / apercu.taux();

    // Caption: the logo, the file, the settings; tempo, rate and length on the right.
    dessinerLogo (g, { 26.0f, 30.0f }, 15.0f, p.logoTexte, p.logoDebut, p.logoFin);
    g.setColour (p.texte);
    g.setFont (police (17.0f, true));
    g.drawText (legende.titre,
                juce::Rectangle<float> (190.0f, 10.0f, 900.0f, 22.0f),
                juce::Justification::centredLeft,
                true);
    g.setColour (p.texteSecondaire);
    g.setFont (police (14.0f, false));
    g.drawText (legende.reglages,
                juce::Rectangle<float> (190.0f, 33.0f, 1100.0f, 20.0f),
                juce::Justification::centredLeft,
                true);
    g.setColour (p.texteDiscret);
    g.setFont (mono (13.0f));
    // Drops a zero decimal from the tempo: 120.0 reads 120, while 128.5 reads 128,5.
    const auto droite = juce::String (legende.tempo, 1)
                            .replaceCharacter ('.', ',')
                            .upToLastOccurrenceOf (",0", false, false) +
                        " BPM  " + juce::String (apercu.taux() / 1000.0, 1).replaceCharacter ('.', ',') +
                        " kHz  " + texteSecondes (duree, duree >= 60.0 ? 60.0 : 1.0);
    g.drawText (droite,
                juce::Rectangle<float> (1200.0f, 10.0f, (float) LARGEUR_IMAGE - 1224.0f, 22.0f),
                juce::Justification::centredRight);

    const Piste entree{ { X0, HAUT_ENTREE, largeur, HAUTEUR_PISTE } };
    const Piste sortie{ { X0, HAUT_SORTIE, largeur, HAUTEUR_PISTE } };
    dessinerCadre (g, p, entree, utf8 ("Entrée"));
    dessinerCadre (g, p, sortie, "Sortie");

    // Bars as faint lines through both tracks, numbered under the seconds.
    const double secondesParMesure = 240.0 / legende.tempo;
    // A bar is four quarter notes: 240 / 120 BPM is 2 s. One minute then holds 30 bars, too many
    // for 24, so every second bar is marked.
    const double pasMesures = pas (duree / secondesParMesure, 24, { 1, 2, 4, 8, 16, 32, 64, 128 });
    const auto xDe = [&] (double secondes) { return X0 + (float) (secondes / duree) * largeur; };

    g.setFont (mono (12.0f));
    // Starts at the first multiple of the step at or after the file's start, counted from the
    // beginning of the song. With debut = 6 and a step of 2, 6 / 4 / 2 = 0.75 rounds up to 1, so m
    // = 2; at 120 BPM that bar lies (8 - 6) * 60 / 120 = 1 s into the file and is numbered 3, as
    // bars count from 1.
    for (double m = std::ceil (legende.debut / 4.0 / pasMesures) * pasMesures;; m += pasMesures)
    {
        const double t = (m * 4.0 - legende.debut) * 60.0 / legende.tempo;
        if (t > duree)
            break;
        const float x = xDe (t);
        g.setColour (p.grille);
        g.drawVerticalLine ((int) x, HAUT_ENTREE, HAUT_SORTIE + HAUTEUR_PISTE);
        g.setColour (p.texteDiscret);
        g.drawText (juce::String ((int) m + 1),
                    juce::Rectangle<float> (x - 30.0f, HAUT_AXE + 26.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }

    // Scale shared by both tracks, so that the output reads against the input.
    float crete = 1.0e-6f;
    // Minima are negated to give their size. The tiny starting value keeps the division by crete
    // defined when both sounds are silent.
    for (const auto& c : cols)
        crete = std::max ({ crete, -c.entreeMin, c.entreeMax, -c.sortieMin, c.sortieMax });

    // Each column becomes a bar from its highest to its lowest sample around the middle line; y
    // grows downwards, hence the minus signs.
    const auto onde = [&] (const Piste& piste, bool estSortie, juce::Colour couleur)
    {
        g.setColour (couleur);
        const float echelle = piste.demi() / crete;

        for (size_t i = 0; i < cols.size(); ++i)
        {
            const float bas = estSortie ? cols[i].sortieMin : cols[i].entreeMin;
            const float haut = estSortie ? cols[i].sortieMax : cols[i].entreeMax;
            const float y0 = piste.milieu() - haut * echelle, y1 = piste.milieu() - bas * echelle;
            // At least one pixel high, so that silence still shows as a line.
            g.fillRect (X0 + (float) i, y0, 1.0f, std::max (1.0f, y1 - y0));
        }
    };
    onde (entree, false, p.texteSecondaire.withMultipliedAlpha (0.6f));
    onde (sortie, true, p.violet);

    // Side-chain triggers: a mark above the input and a faint line down through both.
    bool declenche = false;
    for (size_t i = 0; i < cols.size(); ++i)
    {
        if (! cols[i].declenchement)
            continue;
        declenche = true;
        const float x = X0 + (float) i + 0.5f;
        g.setColour (p.fuchsia.withAlpha (0.35f));
        g.drawLine (x, HAUT_ENTREE + 10.0f, x, HAUT_SORTIE + HAUTEUR_PISTE, 1.0f);
        juce::Path marque;
        marque.addTriangle (
            x - 5.0f, HAUT_ENTREE + 1.0f, x + 5.0f, HAUT_ENTREE + 1.0f, x, HAUT_ENTREE + 9.0f);
        g.setColour (p.fuchsia);
        g.fillPath (marque);
    }

    // The gain over the output, 1 at the top of its wave and 0 on its middle line, mirrored.
    // Columns short against a dip follow its curve; on a long file a column holds
    // several dips, and shows the range its gain went through.
    const bool suivreCourbe = (double) apercu.longueur() / (double) largeur <= 0.025 * apercu.taux();
    // Leaves crete out: the gain keeps its own 0 to 1 scale however loud the sound is. The limit
    // just above, 25 ms per column, is reached at about 37 s over 1492 columns.
    const auto y = [&] (float gain, bool dessous)
    { return sortie.milieu() + (dessous ? 1.0f : -1.0f) * gain * sortie.demi(); };

    if (suivreCourbe)
    {
        juce::Path dessus, dessous;
        for (size_t i = 0; i < cols.size(); ++i)
        {
            const float x = X0 + (float) i + 0.5f;
            if (i == 0)
            {
                dessus.startNewSubPath (x, y (cols[i].gain, false));
                dessous.startNewSubPath (x, y (cols[i].gain, true));
            }
            else
            {
                dessus.lineTo (x, y (cols[i].gain, false));
                dessous.lineTo (x, y (cols[i].gain, true));
            }
        }
        g.setColour (p.texte);
        g.strokePath (dessus, juce::PathStrokeType (1.6f));
        g.setColour (p.texte.withMultipliedAlpha (0.45f));
        g.strokePath (dessous, juce::PathStrokeType (1.2f));
    }
    else
    {
        float bas = 1.0f, haut = 1.0f; // the previous column's range
        for (size_t i = 0; i < cols.size(); ++i)
        {
            const float mini = cols[i].gain, maxi = std::max (cols[i].gain, cols[i].gainMax);
            // Joined to the previous column so that the band has no gaps.
            const float de = std::min (mini, haut), a = std::max (maxi, bas);
            // The column's own range is kept, not the joined one. After 0.2 to 0.4, a column of
            // 0.6 to 0.8 is drawn from 0.4 to 0.8, and the next one is joined to 0.6 to 0.8.
            bas = mini;
            haut = maxi;

            for (const bool dessous : { false, true })
            {
                // Mirroring swaps which end is higher on the picture, so the two are sorted again.
                const float y0 = std::min (y (de, dessous), y (a, dessous));
                const float y1 = std::max (y (de, dessous), y (a, dessous));
                g.setColour (p.texte.withMultipliedAlpha (dessous ? 0.15f : 0.3f));
                g.fillRect (X0 + (float) i, y0 - 0.8f, 1.0f, y1 - y0 + 1.6f);
            }
        }
    }

    // Legend under the track names.
    g.setFont (police (12.0f, false));
    g.setColour (p.texte);
    g.fillRect (20.0f, HAUT_SORTIE + 30.0f, 14.0f, 2.0f);
    g.drawText ("gain",
                juce::Rectangle<float> (38.0f, HAUT_SORTIE + 22.0f, X0 - 44.0f, 16.0f),
                juce::Justification::centredLeft);
    if (declenche)
    {
        juce::Path marque;
        marque.addTriangle (
            20.0f, HAUT_ENTREE + 26.0f, 32.0f, HAUT_ENTREE + 26.0f, 26.0f, HAUT_ENTREE + 35.0f);
        g.setColour (p.fuchsia);
        g.fillPath (marque);
        g.drawText ("kick",
                    juce::Rectangle<float> (38.0f, HAUT_ENTREE + 22.0f, X0 - 44.0f, 16.0f),
                    juce::Justification::centredLeft);
    }

    // Time axis: seconds with ticks, bars on the line below.
    const double pasSecondes =
        pas (duree, 16, { 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600 });
    g.setFont (mono (12.0f));
    // The margin saves a last mark that falls on the very end: adding 0.1 three times gives
    // slightly more than 0.3, which would drop the final mark of a 0.3 s sound.
    for (double t = 0.0; t <= duree + 1.0e-9; t += pasSecondes)
    {
        const float x = xDe (t);
        g.setColour (p.grilleForte);
        g.drawVerticalLine ((int) x, HAUT_AXE, HAUT_AXE + 6.0f);
        g.setColour (p.texteDiscret);
        g.drawText (texteSecondes (t, pasSecondes),
                    juce::Rectangle<float> (x - 40.0f, HAUT_AXE + 7.0f, 80.0f, 16.0f),
                    juce::Justification::centred);
    }
    g.setColour (p.grilleForte);
    g.drawHorizontalLine ((int) HAUT_AXE, X0, X0 + largeur);
    g.setColour (p.texteDiscret);
    g.setFont (police (12.0f, false));
    g.drawText ("temps",
                juce::Rectangle<float> (8.0f, HAUT_AXE + 7.0f, X0 - 34.0f, 16.0f),
                juce::Justification::centredRight);
    g.drawText ("mesure",
                juce::Rectangle<float> (8.0f, HAUT_AXE + 26.0f, X0 - 34.0f, 16.0f),
                juce::Justification::centredRight);

    return image;
}

} // namespace ondara::rendu
