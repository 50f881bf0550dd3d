// Drawing the user shape with the mouse, on a real processor and its editor at
// the default size: mouse events are sent where the window's peer would send
// them, and every result is read back from the processor, its table and what the
// host was told.

#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace
{

using Point = ondara::FormePerso::Point;
using Curseur = juce::MouseCursor::StandardCursorType;

const auto gauche = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto droit = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
// Holds the left button together with ctrl; the tests expect it to remove a point just as the
// right button does.
const auto controle =
    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// At the default size, Tempo mode: the plot is (66, 100, 624, 179).
constexpr float X0 = 66.0f, Y0 = 100.0f, W = 624.0f, H = 179.0f;

// Wraps the points as they are, without sorting or clamping, so a test can also build shapes that
// the processor has yet to normalise.
ondara::FormePerso forme (std::vector<Point> points)
{
    ondara::FormePerso f;
    f.points = std::move (points);
    return f;
}

// Four points with room around each: the shape most cases start from.
const std::vector<Point> QUATRE = {
    { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.2f, 0.0f }, { 0.49f, 0.6f, 0.0f }, { 1.0f, 1.0f, 0.0f }
};

// What every stored shape must be: 2 to 32 points in order of x from 0 to 1,
// every value in range.
::testing::AssertionResult rangee (const ondara::FormePerso& f)
{
    const auto& pts = f.points;
    // Checked first, since front() and back() below are undefined on an empty vector.
    if (pts.size() < 2 || pts.size() > 32)
        return ::testing::AssertionFailure() << pts.size() << " points";
    // Compared exactly: the ends are pinned to 0 and 1, not merely close to them.
    if (pts.front().x != 0.0f || pts.back().x != 1.0f)
        return ::testing::AssertionFailure() << "ends at " << pts.front().x << " and " << pts.back().x;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const auto& pt = pts[i];
        // Written as the negation of "in range" so that a NaN fails too: its comparisons are all
        // false, which an "out of range" test would let through.
        if (! (pt.x >= 0.0f && pt.x <= 1.0f && pt.y >= 0.0f && pt.y <= 1.0f && pt.arrondi >= -1.0f &&
               pt.arrondi <= 1.0f))
            return ::testing::AssertionFailure() << "point " << i << " out of range";
        // Equal x values are allowed; two points at the same x form a vertical step.
        if (i > 0 && pt.x < pts[i - 1].x)
            return ::testing::AssertionFailure() << "point " << i << " before its neighbour";
    }
    return ::testing::AssertionSuccess();
}

void memesPoints (const ondara::FormePerso& obtenue, const std::vector<Point>& attendus)
{
    // Stops this helper before it indexes past the shorter list. The calling test itself carries
    // on after such a failure.
    ASSERT_EQ (obtenue.points.size(), attendus.size());
    for (size_t i = 0; i < attendus.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        // The tolerance absorbs the trip through pixel coordinates and is still far below one
        // pixel, which is 1 / 624 = 0.0016 in x.
        EXPECT_NEAR (obtenue.points[i].x, attendus[i].x, 1e-4f);
        EXPECT_NEAR (obtenue.points[i].y, attendus[i].y, 1e-4f);
        EXPECT_NEAR (obtenue.points[i].arrondi, attendus[i].arrondi, 1e-4f);
    }
}

// What the host hears from the processor: project changes (the non-parameter
// state alone) and anything else.
struct Hote : juce::AudioProcessorListener
{
    int etats = 0;
    int autres = 0;

    void oublier() { etats = autres = 0; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++autres; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++autres; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++autres; }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        // A change that also reports latency, parameter info or program counts as "autres", so
        // etats holds only pure state changes.
        const bool seulEtat = d.nonParameterStateChanged && ! d.latencyChanged && ! d.parameterInfoChanged &&
                              ! d.programChanged;
        ++(seulEtat ? etats : autres);
    }
};

// Base of the mouse tests. Points are placed in the processor, gestures are sent in editor pixels
// through appuyer, glisser and relacher, and the outcome is read back from the stored shape, the
// table and hote. The press picks the target component and the later events of the gesture reuse
// it.
struct Edition : Fenetre
{
    Edition()
    {
        // Visible, as in a host, so that the editor finds the control under the mouse.
        editeur->setVisible (true);
        // Full depth puts level 0 on the bottom edge of the plot, and value 6 of "forme" selects
        // the user shape, the one the mouse can edit. The listener is added last so that this
        // setup is not counted.
        regler (parametre (p, "quantite"), 100.0f);
        regler (parametre (p, "forme"), 6.0f);
        poser (QUATRE);
        p.addListener (&hote);
    }

    // hote is destroyed before the inherited processor, which would otherwise keep a dangling
    // listener.
    ~Edition() override { p.removeListener (&hote); }

    // A shape put in place from elsewhere (as a state restore does), unknown to the host.
    void poser (const std::vector<Point>& points) { p.changerFormePerso (forme (points), false); }

    // Reads a fresh copy from the processor each time, so positions derived from it follow the
    // shape stored at that moment. Take them before the gesture that moves the point.
    std::vector<Point> points() const { return p.lireFormePerso().points; }

    juce::Point<float> ecran (float x, float y) const { return editeur->ecranDe (x, y); }
    juce::Point<float> ecranDuPoint (int i) const
    {
        return ecran (points()[(size_t) i].x, points()[(size_t) i].y);
    }

    // Where the handle of segment i is drawn: half way across, on the curve.
    juce::Point<float> ecranDeLaPoignee (int i) const
    {
        // Segment i runs from point i to point i + 1, so i must stay below the index of the last
        // point.
        const auto f = p.lireFormePerso();
        const float xm = (f.points[(size_t) i].x + f.points[(size_t) i + 1].x) / 2.0f;
        return ecran (xm, f.valeur (xm));
    }

    // Mouse events go where the window's peer sends them: to the front-most
    // component under the pointer, in its own coordinates; the drag and the
    // release follow the press.
    void appuyer (juce::Point<float> position, juce::ModifierKeys touches = gauche, int clics = 1)
    {
        // Outside the editor there is no component to find, for far coordinates as for an empty
        // window. The event then goes to the editor itself, so that it still has to cope with it.
        cible = editeur->getComponentAt (position);
        if (cible == nullptr)
            cible = editeur.get();
        // Stored before the event is built, because evenement reads these fields for this press
        // and for the drag and release that follow.
        appui = position;
        toucheAppui = touches;
        nbClics = clics;
        cible->mouseDown (evenement (position));
    }

    // Needs an earlier appuyer: cible is null until a press or a double click has chosen it.
    void glisser (juce::Point<float> position) { cible->mouseDrag (evenement (position)); }
    void relacher (juce::Point<float> position) { cible->mouseUp (evenement (position)); }

    // Only the double-click itself, without the presses and releases around it.
    void doubleCliquer (juce::Point<float> position)
    {
        appui = position;
        toucheAppui = gauche;
        nbClics = 2;
        cible = editeur->getComponentAt (position);
        if (cible == nullptr)
            cible = editeur.get();
        cible->mouseDoubleClick (evenement (position));
    }

    void bouger (juce::Point<float> position)
    {
        // Sent straight to the editor without looking for a control under the pointer, with no
        // button held and a click count of 0.
        editeur->mouseMove (souris (*editeur, position, juce::ModifierKeys(), 0));
    }

    // A whole gesture: press, drag through the steps, release at the last one.
    void tirer (juce::Point<float> depart,
                std::vector<juce::Point<float>> etapes,
                juce::ModifierKeys touches = gauche)
    {
        appuyer (depart, touches);
        for (const auto& e : etapes)
            glisser (e);
        // Without steps the gesture is a plain click, released where it was pressed.
        relacher (etapes.empty() ? depart : etapes.back());
    }

    juce::MouseEvent evenement (juce::Point<float> position) const
    {
        // Positions are given in editor pixels and converted here for the component that took the
        // press, the press point included. The release carries the modifiers of the press as well.
        return souris (*cible,
                       cible->getLocalPoint (editeur.get(), position),
                       toucheAppui,
                       nbClics,
                       cible->getLocalPoint (editeur.get(), appui));
    }

    // The audio thread's table is the bake of the stored shape.
    ::testing::AssertionResult tableSuitLaForme() const
    {
        // The table has 1025 entries, entry i standing for x = i / 1024: entry 512 is x 0.5 and
        // entry 1024 is x 1. Each is compared with what the stored shape computes at that x.
        const auto f = p.lireFormePerso();
        for (int i = 0; i <= 1024; ++i)
        {
            const float attendu = f.valeur (std::min (1.0f, (float) i * 0.0009765625f));
            const float lu = p.moteur.tablePerso[(size_t) i].load();
            if (std::abs (lu - attendu) > 1e-6f)
                return ::testing::AssertionFailure() << "entry " << i << ": " << lu << " for " << attendu;
        }
        return ::testing::AssertionSuccess();
    }

    Hote hote;
    // Not owned: it points to the editor or one of its children, and stays set after the release
    // until the next press.
    juce::Component* cible = nullptr;
    // In editor pixels, not in those of cible.
    juce::Point<float> appui;
    juce::ModifierKeys toucheAppui;
    int nbClics = 1;
};

TEST_F (Edition, LeCadreALaTailleParDefaut)
{
    // The pixel constants at the top rest on this frame. If the layout changes, this test fails
    // first and explains the others.
    EXPECT_EQ (editeur->cadreTrace(), juce::Rectangle<float> (X0, Y0, W, H));
}

// ---------------------------------------------------------------------------
// Dragging a point

TEST_F (Edition, GlisserUnPoint)
{
    struct Cas
    {
        const char* nom;
        int point;
        float quantite;
        juce::Point<float> arrivee; // editor pixels
        float x, y;                 // where the point ends up
    };
    // Level 0 is at y 279 and level 1 at y 100. The middle, y 189.5, is level 0.5, which does not
    // attract points.
    const float ligne0 = Y0 + H; // level 0 at full depth
    const float milieu = Y0 + H / 2.0f;
    // x 0.3125, at pixel 66 + 195 = 261.
    const float cinqSeiziemes = X0 + W * 5.0f / 16.0f;
    // The pairs at 6.5 and 7.5 px bracket the snapping distance on both axes. x 0.3 is used for
    // the level cases because it is 0.0125 * 624 = 7.8 px from 5/16, just too far to snap
    // sideways. Neighbours stop a point at their own x, and the first and last points move only
    // vertically.
    const Cas cas[] = {
        { "past its left neighbour", 2, 100.0f, { X0 + W * 0.1f, milieu }, 0.25f, 0.5f },
        { "past its right neighbour", 1, 100.0f, { X0 + W * 0.8f, milieu }, 0.49f, 0.5f },
        { "the first point sideways", 0, 100.0f, { X0 + W * 0.3f, milieu }, 0.0f, 0.5f },
        { "the last point sideways", 3, 100.0f, { X0 + W * 0.2f, milieu }, 1.0f, 0.5f },
        { "6.5 px above level 0", 1, 100.0f, { X0 + W * 0.3f, ligne0 - 6.5f }, 0.3f, 0.0f },
        { "7.5 px above level 0", 1, 100.0f, { X0 + W * 0.3f, ligne0 - 7.5f }, 0.3f, 7.5f / H },
        { "6.5 px below level 1", 1, 100.0f, { X0 + W * 0.3f, Y0 + 6.5f }, 0.3f, 1.0f },
        { "6.5 px right of 5/16", 1, 100.0f, { cinqSeiziemes + 6.5f, milieu }, 0.3125f, 0.5f },
        { "7.5 px right of 5/16",
          1,
          100.0f,
          { cinqSeiziemes + 7.5f, milieu },
          (W * 0.3125f + 7.5f) / W,
          0.5f },
        // 8/16 is within reach, but the neighbour at 0.49 stops the point first.
        { "the neighbour before the sixteenth", 1, 100.0f, { X0 + W * 0.495f, milieu }, 0.49f, 0.5f },
        // At 5 % the two level lines are 9 px apart: 5 px from level 0 and 4 px
        // from level 1, level 0 wins.
        { "both levels within reach", 1, 5.0f, { X0 + W * 0.3f, Y0 + 4.0f }, 0.3f, 0.0f },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        // Has to come before the positions are computed, since the depth sets how far apart the
        // level lines are on screen.
        regler (parametre (p, "quantite"), c.quantite);
        poser (QUATRE);

        const auto depart = ecranDuPoint (c.point);
        // Passing through the midpoint checks that the final position alone counts, even if the
        // point was stopped or snapped on the way.
        tirer (depart, { (depart + c.arrivee) / 2.0f, c.arrivee });

        const auto pts = points();
        ASSERT_EQ (pts.size(), QUATRE.size());
        EXPECT_NEAR (pts[(size_t) c.point].x, c.x, 1e-4f);
        EXPECT_NEAR (pts[(size_t) c.point].y, c.y, 1e-4f);
        for (size_t i = 0; i < pts.size(); ++i)
            if ((int) i != c.point)
            {
                // Compared exactly: the points that are not dragged must keep their stored values
                // bit for bit.
                EXPECT_EQ (pts[i].x, QUATRE[i].x) << i;
                EXPECT_EQ (pts[i].y, QUATRE[i].y) << i;
            }
    }
}

TEST_F (Edition, DeuxPointsSuperposesLePlusHautEstPris)
{
    poser ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    const auto la = ecran (0.5f, 0.5f);

    bouger (la);
    // Where two points coincide, the one with the higher index is picked, and the drag below has
    // to pick the same one as the hover.
    EXPECT_EQ (editeur->pointSurvole, 2);

    // Point 1 could not pass point 2; point 2 goes right.
    tirer (la, { ecran (0.7f, 0.5f) });
    memesPoints (p.lireFormePerso(),
                 { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 0.7f, 0.5f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
}

// ---------------------------------------------------------------------------
// The host hears of a gesture once, at its end; the sound follows every step

TEST_F (Edition, UnGesteUneNotificationEtLeSonSuitChaqueEtape)
{
    // Segment 1 starts bent at 0.5, short of the limit of 1, so both upward steps of its handle
    // have room to change the shape.
    const std::vector<Point> pts = {
        { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.2f, 0.5f }, { 0.49f, 0.6f, 0.0f }, { 1.0f, 1.0f, 0.0f }
    };
    poser (pts);
    Repeints repeints (*editeur);
    // The shape selector is watched separately, because it too must be repainted while the shape
    // is being edited.
    Repeints repeintsChoix (*editeur->choixFormes);

    struct Cas
    {
        const char* nom;
        juce::Point<float> depart;
        std::vector<juce::Point<float>> etapes;
    };
    const Cas cas[] = {
        { "a point", ecranDuPoint (1), { ecran (0.3f, 0.3f), ecran (0.35f, 0.4f), ecran (0.4f, 0.45f) } },
        { "a handle",
          ecranDeLaPoignee (1),
          { ecranDeLaPoignee (1).translated (0.0f, -10.0f),
            ecranDeLaPoignee (1).translated (0.0f, -30.0f) } },
        { "a point, not moved", ecranDuPoint (2), {} },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        poser (pts);
        hote.oublier();
        const auto avant = p.lireFormePerso();
        repeints.zones.clear();
        repeintsChoix.zones.clear();

        appuyer (c.depart);
        for (const auto& e : c.etapes)
        {
            // Read again before every step, so each step must change the saved text and not just
            // the first one.
            const auto texteAvant = p.arbre.state.getProperty ("formePerso").toString();
            glisser (e);

            // During the drag the host has heard nothing, although the table and the state already
            // hold the new shape.
            EXPECT_EQ (hote.etats, 0);
            EXPECT_TRUE (tableSuitLaForme());
            EXPECT_NE (p.arbre.state.getProperty ("formePerso").toString(), texteAvant);
        }
        // Exactly one repaint of the selector per step; the press alone causes none, as the case
        // without steps shows.
        EXPECT_EQ (repeintsChoix.compter (editeur->choixFormes->getLocalBounds()), (int) c.etapes.size());
        EXPECT_GE (repeints.compter (editeur->zoneCourbe), (int) c.etapes.size());

        relacher (c.etapes.empty() ? c.depart : c.etapes.back());
        // Also 1 when the point was pressed and released without moving, although the shape is
        // then unchanged.
        EXPECT_EQ (hote.etats, 1);
        EXPECT_EQ (hote.autres, 0); // no parameter moved, no parameter gesture
        EXPECT_EQ (editeur->pointTire, -1);
        EXPECT_EQ (editeur->poigneeTiree, -1);
        EXPECT_TRUE (tableSuitLaForme());

        if (c.etapes.empty())
            EXPECT_EQ (p.lireFormePerso(), avant);
        else
            EXPECT_NE (p.lireFormePerso(), avant);
    }
}

// ---------------------------------------------------------------------------
// Curvature handles

TEST_F (Edition, TirerUnePoignee)
{
    struct Cas
    {
        const char* nom;
        float dy; // pixels, down positive
        juce::ModifierKeys touches;
        float arrondi;
    };
    // 90 px of travel change the curvature by 1. 45 px up gives 0.8 + 0.5 = 1.3, clamped to 1; 45
    // px down gives 0.8 - 0.5 = 0.3; 9 px either way changes it by 0.1.
    const Cas cas[] = {
        { "45 px up, clamped", -45.0f, gauche, 1.0f },
        { "45 px down", 45.0f, gauche, 0.3f },
        { "9 px up", -9.0f, gauche, 0.9f },
        { "9 px down", 9.0f, gauche, 0.7f },
        { "400 px down, clamped", 400.0f, gauche, -1.0f },
        { "the right button bends too", 45.0f, droit, 0.3f },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        poser ({ { 0.0f, 0.0f, 0.8f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
        const auto depart = ecranDeLaPoignee (0);
        // Two steps, at a third of the way and at the end. Adding the whole offset at each step
        // would count 15 + 45 = 60 px and give 0.13 where 0.3 is expected.
        tirer (depart, { depart.translated (0.0f, c.dy / 3.0f), depart.translated (0.0f, c.dy) }, c.touches);

        memesPoints (p.lireFormePerso(),
                     { { 0.0f, 0.0f, c.arrondi }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    }
}

TEST_F (Edition, SegmentsSansPoignee)
{
    // Segment 1 is 0.003 wide, segment 2 rises by 0.005: neither carries a handle.
    const std::vector<Point> pts = { { 0.0f, 0.0f, 0.4f },
                                     { 0.3f, 0.5f, 0.4f },
                                     { 0.303f, 0.9f, 0.4f },
                                     { 0.8f, 0.905f, 0.4f },
                                     { 1.0f, 1.0f, 0.0f } };
    // On screen segment 1 is about 1.9 px wide and segment 2 rises by about 0.9 px. They are
    // curved like the others, so only their size rules out a handle.
    poser (pts);
    const auto attendue = p.lireFormePerso();

    for (const auto& [segment, poignee] :
         { std::pair (0, true), std::pair (1, false), std::pair (2, false), std::pair (3, true) })
    {
        SCOPED_TRACE (segment);
        const auto la = ecranDeLaPoignee (segment);
        EXPECT_EQ (editeur->poigneeSous (la), poignee ? segment : -1);

        if (poignee)
            continue;

        bouger (la);
        // The place where the handle would be behaves like empty plot.
        EXPECT_EQ (editeur->getMouseCursor(), juce::MouseCursor (Curseur::CrosshairCursor));

        hote.oublier();
        // The same upward drag on a real handle would bend the segment. Here it must neither
        // change the shape nor notify the host.
        tirer (la, { la.translated (0.0f, -45.0f) });
        EXPECT_EQ (p.lireFormePerso(), attendue);
        EXPECT_EQ (hote.etats, 0);
    }
}

// ---------------------------------------------------------------------------
// Double clicks and right clicks

TEST_F (Edition, DoubleClics)
{
    // A vertical step: points 1 and 2 share x 0.5, so the order of insertion beside them matters.
    const std::vector<Point> porte = {
        { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }
    };
    const std::vector<Point> defaut = ondara::FORME_DEFAUT.points;
    const float milieu = Y0 + H / 2.0f;

    // ou is a function because the places of points and handles depend on the shape, which is put
    // in place only inside the loop.
    struct Cas
    {
        const char* nom;
        std::vector<Point> forme;
        std::function<juce::Point<float>()> ou;
        std::vector<Point> attendus;
    };
    // Clicks 3 px outside the plot still add a point, moved to 0.001 or 0.999 so that it lies
    // strictly between the two ends. Snapping applies to new points as well: 5 px from 8/16 and
    // from level 0 gives (0.5, 0). On a handle the double click straightens the segment, on an
    // inner point it removes the point, and the end points stay.
    const Cas cas[] = {
        { "empty space at the very left",
          defaut,
          [&] { return juce::Point<float> (X0 - 3.0f, milieu); },
          { defaut[0], { 0.001f, 0.5f, 0.0f }, defaut[1], defaut[2], defaut[3] } },
        { "empty space at the very right",
          defaut,
          [&] { return juce::Point<float> (X0 + W + 3.0f, milieu); },
          { defaut[0], defaut[1], defaut[2], { 0.999f, 0.5f, 0.0f }, defaut[3] } },
        { "empty space, snapped to 8/16 and level 0",
          defaut,
          [&] { return juce::Point<float> (X0 + W / 2.0f + 5.0f, Y0 + H - 5.0f); },
          { defaut[0], defaut[1], { 0.5f, 0.0f, 0.0f }, defaut[2], defaut[3] } },
        { "empty space beside a step: after both its points",
          porte,
          [&] { return ecran (0.5f, 0.5f).translated (3.0f, 0.0f); },
          { porte[0], porte[1], porte[2], { 0.5f, 0.5f, 0.0f }, porte[3] } },
        { "5 px left of the plot", defaut, [&] { return juce::Point<float> (X0 - 5.0f, milieu); }, defaut },
        { "4 px right of the plot",
          defaut,
          [&] { return juce::Point<float> (X0 + W + 4.0f, milieu); },
          defaut },
        { "5 px above the plot",
          defaut,
          [&] { return juce::Point<float> (X0 + W / 3.0f, Y0 - 5.0f); },
          defaut },
        { "a handle",
          defaut,
          [&] { return ecranDeLaPoignee (1); },
          { defaut[0], { 0.03f, 0.0f, 0.0f }, defaut[2], defaut[3] } },
        { "an inner point", defaut, [&] { return ecranDuPoint (2); }, { defaut[0], defaut[1], defaut[3] } },
        { "the first point", defaut, [&] { return ecranDuPoint (0); }, defaut },
        { "the last point", defaut, [&] { return ecranDuPoint (3); }, defaut },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        poser (c.forme);
        hote.oublier();
        const auto avant = p.lireFormePerso();

        doubleCliquer (c.ou());

        memesPoints (p.lireFormePerso(), c.attendus);
        // The host is told exactly when the shape really changed, so a refused click does not mark
        // the project as modified.
        EXPECT_EQ (hote.etats, p.lireFormePerso() == avant ? 0 : 1);
        EXPECT_TRUE (tableSuitLaForme());
    }
}

TEST_F (Edition, TrenteDeuxPointsAuPlus)
{
    // 31 points leave room for one more, 32 do not.
    for (const size_t n : { size_t (31), size_t (32) })
    {
        SCOPED_TRACE (n);
        // A flat row at level 0, rising at the end: the middle of the plot is empty.
        std::vector<Point> pts;
        // Dividing by n - 1 puts the last point exactly at x 1.
        for (size_t i = 0; i < n; ++i)
            pts.push_back ({ (float) i / (float) (n - 1), i + 1 == n ? 1.0f : 0.0f, 0.0f });
        poser (pts);
        hote.oublier();

        doubleCliquer ({ X0 + W * 0.51f, Y0 + H / 2.0f });
        EXPECT_EQ (points().size(), size_t (32));
        // At 32 points the refused click is silent as well.
        EXPECT_EQ (hote.etats, n == 31 ? 1 : 0);
    }
}

TEST_F (Edition, ClicDroitEtControleClic)
{
    struct Cas
    {
        const char* nom;
        int point;
        juce::ModifierKeys touches;
        bool enleve;
    };
    // Points 1 and 2 are inner points and can be removed; points 0 and 3 hold the ends of the
    // shape and must survive.
    const Cas cas[] = {
        { "right click on an inner point", 1, droit, true },
        { "control-click on an inner point", 2, controle, true },
        { "right click on the first point", 0, droit, false },
        { "right click on the last point", 3, droit, false },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        poser (QUATRE);
        hote.oublier();

        // No drag starts: moving on before the release changes nothing more.
        const auto la = ecranDuPoint (c.point);
        tirer (la, { la.translated (40.0f, -40.0f) }, c.touches);

        auto attendus = QUATRE;
        if (c.enleve)
            attendus.erase (attendus.begin() + c.point);
        memesPoints (p.lireFormePerso(), attendus);
        // One notification for the removal, and none added by the drag and release that follow it.
        EXPECT_EQ (hote.etats, c.enleve ? 1 : 0);
    }
}

// The double click as JUCE 7 delivers it (press, release, press, release, then
// the double click), and with the double click before the last release: the
// presses and releases around it change nothing of its result.
TEST_F (Edition, LeDoubleClicCommeLeCadreLeLivre)
{
    // Segment 2 is bent so that straightening it by its handle gives a visible result.
    const std::vector<Point> courbee = { QUATRE[0], QUATRE[1], { 0.49f, 0.6f, 0.5f }, QUATRE[3] };

    struct Cas
    {
        const char* nom;
        std::function<juce::Point<float>()> ou;
        std::vector<Point> attendus;
    };
    const Cas cas[] = {
        { "an inner point", [&] { return ecranDuPoint (1); }, { courbee[0], courbee[2], courbee[3] } },
        { "a handle",
          [&] { return ecranDeLaPoignee (2); },
          { courbee[0], courbee[1], QUATRE[2], courbee[3] } },
        { "empty space",
          [&] { return ecran (0.7f, 0.2f); },
          { courbee[0], courbee[1], courbee[2], { 0.7f, 0.2f, 0.0f }, courbee[3] } },
    };

    for (const bool doubleClicAvantRelache : { false, true })
        for (const auto& c : cas)
        {
            SCOPED_TRACE (std::string (c.nom) + (doubleClicAvantRelache ? ", before the release" : ""));
            poser (courbee);
            // Taken once, before the first press, so the whole sequence hits the same pixel even
            // after the shape has changed.
            const auto la = c.ou();

            appuyer (la);
            relacher (la);
            appuyer (la, gauche, 2);
            if (doubleClicAvantRelache)
            {
                // In this order the release comes after the edit. It must not put back the shape
                // as it was when the second press began.
                cible->mouseDoubleClick (evenement (la));
                relacher (la);
            }
            else
            {
                relacher (la);
                cible->mouseDoubleClick (evenement (la));
            }

            memesPoints (p.lireFormePerso(), c.attendus);
            // No drag may stay open, or the next mouse move with the button down would go on
            // editing.
            EXPECT_EQ (editeur->pointTire, -1);
            EXPECT_EQ (editeur->poigneeTiree, -1);
        }
}

// ---------------------------------------------------------------------------
// When the mouse edits nothing

TEST_F (Edition, RienSansPersoNiHorsDeLaCourbe)
{
    // These positions are computed while the user shape is selected and are used again with a
    // preset, where the same pixels must do nothing.
    const auto point = ecranDuPoint (1);
    const auto vide = ecran (0.7f, 0.2f);
    const auto attendue = p.lireFormePerso();

    // Tries a drag, a right click and two double clicks in turn. Only etats is checked, since
    // selecting a preset legitimately counts as a parameter change.
    const auto essayerTout = [&] (juce::Point<float> pointVise, juce::Point<float> videVise)
    {
        hote.oublier();
        tirer (pointVise, { pointVise.translated (30.0f, -30.0f) });
        tirer (pointVise, {}, droit);
        doubleCliquer (pointVise);
        doubleCliquer (videVise);
        EXPECT_EQ (p.lireFormePerso(), attendue);
        EXPECT_EQ (hote.etats, 0);
    };

    {
        SCOPED_TRACE ("a preset selected");
        regler (parametre (p, "forme"), 2.0f);
        bouger (point);
        EXPECT_EQ (editeur->pointSurvole, -1);
        EXPECT_EQ (editeur->getMouseCursor(), juce::MouseCursor (Curseur::NormalCursor));
        essayerTout (point, vide);
        // Selects the user shape again; the blocks below would otherwise pass merely because a
        // preset is active.
        regler (parametre (p, "forme"), 6.0f);
    }
    {
        // In a window this low the curve display is 10 px high and its plot,
        // grown by 4 px, reaches below it: the points lie within reach of a
        // press there, which must still do nothing.
        SCOPED_TRACE ("outside the curve display");
        editeur->setSize (720, 371);
        const auto zone = editeur->zoneCourbe.toFloat();
        const auto cadre = editeur->cadreTrace();
        // These assertions hold the case in place: the press must be below the display, inside the
        // margin of the plot and within 9 px of a point. Otherwise it would do nothing for some
        // other reason.
        ASSERT_EQ (zone.getHeight(), 10.0f);
        const juce::Point<float> dessous (cadre.getCentreX(), zone.getBottom() + 1.0f);
        ASSERT_LT (dessous.y, cadre.getBottom() + 4.0f);
        ASSERT_LE (dessous.getDistanceFrom (editeur->ecranDe (0.49f, 0.6f)), 9.0f);
        EXPECT_EQ (editeur->getComponentAt (dessous), editeur.get());
        essayerTout (dessous, dessous);
        // Back to the default size, which the layout in the next block depends on.
        editeur->setSize (720, 610);
    }
    {
        // The "Mes formes" pill lies over the last point's reach.
        SCOPED_TRACE ("on a control");
        int clics = 0;
        editeur->boutonMesFormes->surClic = [&] { ++clics; };
        const auto dernier = ecranDuPoint (3);
        // About 5.4 px from the last point, so the point would be grabbed if the pill did not take
        // the press.
        const juce::Point<float> surLaPilule (dernier.x - 2.0f, dernier.y - 5.0f);
        ASSERT_EQ (editeur->getComponentAt (surLaPilule), editeur->boutonMesFormes.get());
        ASSERT_LE (surLaPilule.getDistanceFrom (dernier), 9.0f);

        hote.oublier();
        tirer (surLaPilule, { surLaPilule.translated (-40.0f, 40.0f) });
        EXPECT_EQ (clics, 0); // released outside the pill
        tirer (surLaPilule, {});
        // A plain click on the same spot does reach the pill, which shows that the press went to
        // it and not to the point.
        EXPECT_EQ (clics, 1);
        EXPECT_EQ (p.lireFormePerso(), attendue);
        EXPECT_EQ (hote.etats, 0);
    }
}

TEST_F (Edition, UneFormeChangeeAilleursEstRepriseAuGesteSuivant)
{
    // A state carrying another shape, restored between two gestures.
    poser ({ { 0.0f, 1.0f, 0.0f }, { 0.6f, 0.1f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    // Saves the three-point shape, then goes back to four points for the first gesture.
    juce::MemoryBlock etat;
    p.getStateInformation (etat);
    poser (QUATRE);

    tirer (ecranDuPoint (1), { ecran (0.3f, 0.3f) });
    p.setStateInformation (etat.getData(), (int) etat.getSize());
    ASSERT_EQ (points().size(), size_t (3));

    // An editor still holding the copy from the first gesture would write four points back over
    // the restored three.
    tirer (ecranDuPoint (1), { ecran (0.55f, 0.3f) });
    memesPoints (p.lireFormePerso(), { { 0.0f, 1.0f, 0.0f }, { 0.55f, 0.3f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
}

// ---------------------------------------------------------------------------
// Hovering

TEST_F (Edition, SurvolEtCurseurs)
{
    poser ({ { 0.0f, 0.0f, 0.0f }, { 0.25f, 0.2f, 0.5f }, { 0.49f, 0.6f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    Repeints repeints (*editeur);

    struct Cas
    {
        const char* nom;
        juce::Point<float> ou;
        int point, poignee;
        Curseur curseur;
    };
    // The order matters, since each case is compared with the hover left by the one before. The
    // offsets stay within reach of their targets: (6, 6) is about 8.5 px away, (5, -5) about 7.1
    // px.
    const Cas cas[] = {
        { "a point", ecranDuPoint (1).translated (6.0f, 6.0f), 1, -1, Curseur::DraggingHandCursor },
        { "the same point", ecranDuPoint (1), 1, -1, Curseur::DraggingHandCursor },
        { "a handle", ecranDeLaPoignee (1).translated (5.0f, -5.0f), -1, 1, Curseur::UpDownResizeCursor },
        { "empty plot", ecran (0.7f, 0.2f), -1, -1, Curseur::CrosshairCursor },
        { "a handle again", ecranDeLaPoignee (1), -1, 1, Curseur::UpDownResizeCursor },
        { "outside the curve display", { 300.0f, 400.0f }, -1, -1, Curseur::NormalCursor },
        { "outside, still", { 300.0f, 420.0f }, -1, -1, Curseur::NormalCursor },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const int pointAvant = editeur->pointSurvole;
        const int poigneeAvant = editeur->poigneeSurvolee;
        repeints.zones.clear();

        bouger (c.ou);
        EXPECT_EQ (editeur->pointSurvole, c.point);
        EXPECT_EQ (editeur->poigneeSurvolee, c.poignee);
        EXPECT_EQ (editeur->getMouseCursor(), juce::MouseCursor (c.curseur));
        const bool change = pointAvant != c.point || poigneeAvant != c.poignee;
        // One repaint when the hovered item changes and none otherwise, so moving about within the
        // same target costs nothing.
        EXPECT_EQ (repeints.compter (editeur->zoneCourbe), change ? 1 : 0);
    }

    // Leaving the window forgets the hovered handle, once.
    bouger (ecranDeLaPoignee (1));
    // The first exit clears the hover and repaints; the second finds nothing to clear and must not
    // repaint.
    for (const int attendu : { 1, 0 })
    {
        repeints.zones.clear();
        editeur->mouseExit (souris (*editeur, { -5.0f, -5.0f }, juce::ModifierKeys(), 0));
        EXPECT_EQ (editeur->poigneeSurvolee, -1);
        EXPECT_EQ (repeints.compter (editeur->zoneCourbe), attendu);
    }
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F (Edition, CoordonneesLointaines)
{
    const juce::Point<float> loin[] = { { 1e6f, -1e6f }, { -1e6f, 1e6f }, { 3e4f, 3e4f }, { -3e4f, -3e4f } };

    for (const auto& l : loin)
    {
        // Gestures that begin far away touch no point and add none.
        bouger (l);
        doubleCliquer (l);
        tirer (l, { l }, droit);
        EXPECT_EQ (points().size(), QUATRE.size());

        // These begin on a real point and handle and end far away. The shape may change, but must
        // stay ordered and in range.
        tirer (ecranDuPoint (1), { l });
        tirer (ecranDeLaPoignee (0), { l });
        EXPECT_TRUE (rangee (p.lireFormePerso()));
        EXPECT_TRUE (tableSuitLaForme());
        poser (QUATRE);
    }

    // Far up, a handle bends fully towards level 1, far down fully towards 0.
    tirer (ecranDeLaPoignee (1), { { 300.0f, -1e6f } });
    // Exact, because the value is clamped to the limit instead of approaching it.
    EXPECT_EQ (points()[1].arrondi, 1.0f);
    tirer (ecranDeLaPoignee (1), { { 300.0f, 1e6f } });
    EXPECT_EQ (points()[1].arrondi, -1.0f);
}

TEST_F (Edition, LaFormeRemplaceeSousUnGlisser)
{
    // A restore during the drag: the drag goes on with its own copy, and what it
    // stores is still a whole shape.
    appuyer (ecranDuPoint (2));
    // Replaces the stored shape while the drag holds its copy of the four points; the next step
    // stores that copy over it.
    poser ({ { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } });
    glisser (ecran (0.6f, 0.4f));
    relacher (ecran (0.6f, 0.4f));
    memesPoints (p.lireFormePerso(), { QUATRE[0], QUATRE[1], { 0.6f, 0.4f, 0.0f }, QUATRE[3] });

    // A working copy with fewer points than the dragged index: the drag does
    // nothing and the release stores that copy, normalised.
    appuyer (ecranDuPoint (3));
    // Makes sure that index 3 is being dragged; the two-point copy set below then has no such
    // point.
    ASSERT_EQ (editeur->pointTire, 3);
    editeur->formeEnCours = forme ({ { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } });
    glisser (ecran (0.6f, 0.4f));
    relacher (ecran (0.6f, 0.4f));
    memesPoints (p.lireFormePerso(), { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } });
    EXPECT_TRUE (tableSuitLaForme());
}

TEST_F (Edition, FenetreDeTailleNulle)
{
    const auto depart = ecranDuPoint (1);
    // The press happens at the normal size, so a point is already held when the window shrinks to
    // nothing.
    appuyer (depart);
    editeur->setSize (0, 0);
    ASSERT_TRUE (editeur->zoneCourbe.isEmpty());

    // The drag under way goes on against an empty plot.
    glisser ({ 10.0f, 10.0f });
    relacher ({ 10.0f, 10.0f });
    // Converting pixels against a plot without width or height could give infinite or NaN values,
    // which rangee rejects.
    EXPECT_TRUE (rangee (p.lireFormePerso()));

    // Taken after the drag above, which may have moved its point. From here on nothing may change.
    const auto avant = p.lireFormePerso();
    // depart is where point 1 was before the window shrank; it must no longer find anything there.
    for (const auto& ou : { juce::Point<float> (0.0f, 0.0f), depart, juce::Point<float> (-1.0f, -1.0f) })
    {
        bouger (ou);
        tirer (ou, { ou.translated (5.0f, 5.0f) });
        tirer (ou, {}, droit);
        doubleCliquer (ou);
    }
    EXPECT_EQ (p.lireFormePerso(), avant);
    EXPECT_EQ (editeur->pointSurvole, -1);
    EXPECT_EQ (editeur->poigneeSurvolee, -1);
}

// ---------------------------------------------------------------------------
// Painting what the mouse is over

TEST_F (Edition, LePointEtLaPoigneeSurvolesSontPeints)
{
    const auto& palette = ondara::CLAIR;
    poser ({ { 0.0f, 0.0f, 0.0f },
             { 0.25f, 0.55f, 0.5f },
             { 0.5f, 0.3f, -0.4f },
             { 0.75f, 0.95f, 0.0f },
             { 1.0f, 1.0f, 0.0f } });

    // Width of the fuchsia run through a point's centre, and fuchsia pixels
    // around a handle.
    const auto largeurFuchsia = [&] (const juce::Image& image, juce::Point<float> c)
    {
        const int y = juce::roundToInt (c.y);
        // A strip one pixel high and 24 px wide centred on the point, so the count is the width of
        // its disc along that row.
        return compter (image, palette.fuchsia, 30, { juce::roundToInt (c.x) - 12, y, 24, 1 });
    };
    const auto autourDe = [] (juce::Point<float> c)
    { return juce::Rectangle<int> (13, 13).withCentre (c.toInt()); };

    const auto image = peindre (*editeur);
    const auto point = ecranDuPoint (1);
    const auto poignee = ecranDeLaPoignee (1);
    // Without hover neither place shows any fuchsia, so what is counted later comes from the
    // highlight.
    EXPECT_EQ (largeurFuchsia (image, point), 0);
    EXPECT_EQ (compter (image, palette.fuchsia, 30, autourDe (poignee)), 0);

    bouger (point);
    const auto pointSurvole = peindre (*editeur);
    const int largeur = largeurFuchsia (pointSurvole, point);
    EXPECT_GE (largeur, 11); // 14 px across, less the outline
    EXPECT_LE (largeur, 14);

    EXPECT_TRUE (ecrirePng (pointSurvole, "edition-point-survole"));

    bouger (poignee);
    const auto poigneeSurvolee = peindre (*editeur);
    // Moving on to the handle must also remove the highlight of the point.
    EXPECT_EQ (largeurFuchsia (poigneeSurvolee, point), 0);
    EXPECT_GT (compter (poigneeSurvolee, palette.fuchsia, 30, autourDe (poignee)), 12);
    EXPECT_TRUE (ecrirePng (poigneeSurvolee, "edition-poignee-survolee"));
}

} // namespace
