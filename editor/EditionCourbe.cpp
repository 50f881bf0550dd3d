// Editing the user shape with the mouse on the curve display: dragging points
// and curvature handles, adding and removing points. Every step is heard at
// once; the host learns of the change when a gesture ends.

#include "../engine/PluginProcessor.h"
#include "Controles.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cmath>

namespace
{

// Pixels within which the pointer catches a point, a handle, or snaps.
constexpr float PRISE_POINT = 9.0f;
constexpr float PRISE_POIGNEE = 8.0f;
constexpr float AIMANT = 7.0f;

// A shape never grows beyond this many points.
constexpr size_t POINTS_MAX = 32;

// Pixels of mouse travel that change a segment's curvature by 1.
constexpr float COURSE_ARRONDI = 90.0f;

// A right click removes a point; so does a control-click, which JUCE counts as
// a pop-up click on macOS only.
bool clicDeMenu (const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}

// Inner points only: the first and the last point hold the cycle's ends.
bool pointInterieur (const ondara::FormePerso& forme, int i)
{
    return i > 0 && (size_t) i + 1 < forme.points.size();
}

} // namespace

float OndaraEditor::aimanterX (float x) const
{
    // std::round rounds halves away from zero.
    const float s = std::round (16.0f * x) / 16.0f;
    return cadreTrace().getWidth() * std::abs (s - x) < AIMANT ? s : x;
}

float OndaraEditor::aimanterY (float y) const
{
    const auto cadre = cadreTrace();
    const float u = profondeur();
    const float ecran = ecranDans (cadre, u, 0.0f, y).y;

    // Level 0 first: when both lines are close together, 0 wins.
    if (std::abs (ecranDans (cadre, u, 0.0f, 0.0f).y - ecran) < AIMANT)
        return 0.0f;
    if (std::abs (ecranDans (cadre, u, 0.0f, 1.0f).y - ecran) < AIMANT)
        return 1.0f;
    return y;
}

int OndaraEditor::pointSous (juce::Point<float> p) const
{
    const auto forme = processeur.lireFormePerso();
    const auto cadre = cadreTrace();
    const float u = profondeur();

    // From the last point down, so that of two points drawn on top of each
    // other the higher index is caught.
    for (int i = (int) forme.points.size() - 1; i >= 0; --i)
    {
        const auto& pt = forme.points[(size_t) i];
        if (ecranDans (cadre, u, pt.x, pt.y).getDistanceFrom (p) <= PRISE_POINT)
            return i;
    }
    return -1;
}

int OndaraEditor::poigneeSous (juce::Point<float> p) const
{
    const auto forme = processeur.lireFormePerso();
    const auto cadre = cadreTrace();
    const float u = profondeur();
    const auto& pts = forme.points;

    for (size_t i = 0; i + 1 < pts.size(); ++i)
    {
        if (! porteUnePoignee (pts[i], pts[i + 1]))
            continue;

        // The handle sits on the curve, half way across its segment.
        const float xm = (pts[i].x + pts[i + 1].x) / 2.0f;
        const float v = juce::jlimit (0.0f, 1.0f, forme.valeur (xm));
        if (ecranDans (cadre, u, xm, v).getDistanceFrom (p) <= PRISE_POIGNEE)
            return (int) i;
    }
    return -1;
}

bool OndaraEditor::peutEditer (const juce::MouseEvent& e) const
{
    return persoChoisi() && zoneCourbe.contains (e.getPosition());
}

void OndaraEditor::validerForme (bool prevenirHote)
{
    processeur.changerFormePerso (formeEnCours, prevenirHote);

    // The chooser's "Perso" tile draws the user shape too.
    if (choixFormes != nullptr)
        choixFormes->repaint();
    repaint (zoneCourbe);
}

void OndaraEditor::mouseMove (const juce::MouseEvent& e)
{
    const int pointAvant = pointSurvole;
    const int poigneeAvant = poigneeSurvolee;

    if (! peutEditer (e))
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        pointSurvole = -1;
        poigneeSurvolee = -1;
    }
    else if (const int i = pointSous (e.position); i >= 0)
    {
        pointSurvole = i;
        poigneeSurvolee = -1;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    else
    {
        pointSurvole = -1;
        poigneeSurvolee = poigneeSous (e.position);
        setMouseCursor (poigneeSurvolee >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                             : juce::MouseCursor::CrosshairCursor);
    }

    if (pointSurvole != pointAvant || poigneeSurvolee != poigneeAvant)
        repaint (zoneCourbe);
}

void OndaraEditor::mouseExit (const juce::MouseEvent&)
{
    if (pointSurvole == -1 && poigneeSurvolee == -1)
        return;

    pointSurvole = -1;
    poigneeSurvolee = -1;
    repaint (zoneCourbe);
}

void OndaraEditor::mouseDown (const juce::MouseEvent& e)
{
    pointTire = -1;
    poigneeTiree = -1;

    if (! peutEditer (e))
        return;

    // Picks up any change made elsewhere since the last gesture.
    formeEnCours = processeur.lireFormePerso();

    if (const int i = pointSous (e.position); i >= 0)
    {
        if (! clicDeMenu (e))
        {
            pointTire = i;
        }
        else if (pointInterieur (formeEnCours, i))
        {
            formeEnCours.points.erase (formeEnCours.points.begin() + i);
            validerForme (true);
        }
        return;
    }

    // Any button bends a segment.
    if (const int i = poigneeSous (e.position); i >= 0 && (size_t) i < formeEnCours.points.size())
    {
        poigneeTiree = i;
        arrondiDepart = formeEnCours.points[(size_t) i].arrondi;
        yDepart = e.position.y;
    }
}

void OndaraEditor::mouseDrag (const juce::MouseEvent& e)
{
    auto& pts = formeEnCours.points;
    const int n = (int) pts.size();

    if (pointTire >= 0 && pointTire < n)
    {
        float x = 0.0f, y = 0.0f;
        depuisEcran (e.position, x, y);

        // The ends stay at the cycle's ends; the others stop at their
        // neighbours, which they may reach to make a vertical step.
        auto& pt = pts[(size_t) pointTire];
        if (pointTire == 0)
        {
            pt.x = 0.0f;
        }
        else if (pointTire == n - 1)
        {
            pt.x = 1.0f;
        }
        else
        {
            const float s = aimanterX (x);
            const float avant = pts[(size_t) pointTire - 1].x;
            const float apres = pts[(size_t) pointTire + 1].x;
            pt.x = s < avant ? avant : std::min (s, apres);
        }
        pt.y = aimanterY (y);
        validerForme (false);
    }
    else if (poigneeTiree >= 0 && poigneeTiree < n)
    {
        // Up bends the segment towards level 1.
        pts[(size_t) poigneeTiree].arrondi =
            juce::jlimit (-1.0f, 1.0f, arrondiDepart + (yDepart - e.position.y) / COURSE_ARRONDI);
        validerForme (false);
    }
}

void OndaraEditor::mouseUp (const juce::MouseEvent&)
{
    // The end of a gesture, moved or not: the host hears of it once.
    if (pointTire >= 0 || poigneeTiree >= 0)
        validerForme (true);

    pointTire = -1;
    poigneeTiree = -1;
    repaint (zoneCourbe);
}

void OndaraEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! peutEditer (e))
        return;

    formeEnCours = processeur.lireFormePerso();
    auto& pts = formeEnCours.points;

    if (const int i = pointSous (e.position); i >= 0)
    {
        if (pointInterieur (formeEnCours, i))
        {
            pts.erase (pts.begin() + i);
            validerForme (true);
        }
        return;
    }

    if (const int i = poigneeSous (e.position); i >= 0 && (size_t) i < pts.size())
    {
        pts[(size_t) i].arrondi = 0.0f;
        validerForme (true);
        return;
    }

    // A new point, on the plot or just around it.
    if (! cadreTrace().expanded (4.0f).contains (e.position) || pts.size() >= POINTS_MAX)
        return;

    float x = 0.0f, y = 0.0f;
    depuisEcran (e.position, x, y);

    // Strictly inside the cycle, where the first and last points cannot be.
    ondara::FormePerso::Point nouveau;
    nouveau.x = juce::jlimit (0.001f, 0.999f, aimanterX (x));
    nouveau.y = aimanterY (y);

    // After the points at or before it, but between the first and the last.
    auto place = std::upper_bound (
        pts.begin(), pts.end(), nouveau.x, [] (float v, const auto& pt) { return v < pt.x; });
    place = std::clamp (place, pts.begin() + 1, pts.end() - 1);
    pts.insert (place, nouveau);
    validerForme (true);
}
