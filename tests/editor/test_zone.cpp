// The band zone on the processor's "bas" and "haut": what is grabbed where, how
// far each drag may go, the double-click, the band text and the inactive press.

#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace essai;

namespace
{

// 470 x 44 as in the default window: bar 469 x 29, axis 455 px from x 7.5.
struct ZoneFrequences : ::testing::Test
{
    ZoneFrequences()
    {
        // The palette pointer is shared by the whole program. GoogleTest builds a new fixture for
        // each test, so no test inherits the palette another one left.
        ondara::paletteActuelle = &ondara::CLAIR;
        zone.setSize (470, 44);
        zone.actif = true;
    }

    void bande (float b, float h)
    {
        // In an order that the other edge never limits.
        regler (haut, 20000.0f);
        // With the high edge parked at 20 kHz, a jump from 100-400 to 2000-3000 Hz never puts the
        // low edge above the high one on the way.
        regler (bas, b);
        regler (haut, h);
    }

    // The axis spans a factor of 1000, so each decade takes a third of its 455 px: 20 Hz falls at
    // 7.5, 200 Hz at 159.17 and 20 kHz at 462.5.
    static float x (float hz) { return 7.5f + 455.0f * std::log (hz / 20.0f) / std::log (1000.0f); }

    float valeur (juce::RangedAudioParameter& r) const { return r.convertFrom0to1 (r.getValue()); }

    // The whole distance is covered in a single drag event, at a height inside the bar.
    // Coordinates beyond the zone are allowed and serve to push an edge against its limit.
    void glisser (float depuis, float vers)
    {
        zone.mouseDown (souris (zone, depuis, 10.0f));
        zone.mouseDrag (
            souris (zone, { vers, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { depuis, 10.0f }));
        zone.mouseUp (souris (zone, { vers, 10.0f }, {}, 1, { depuis, 10.0f }));
    }

    // Declaration order matters: the references and the zone rely on the processor's parameters,
    // so the processor must be built first and destroyed last.
    OndaraProcessor p;
    juce::RangedAudioParameter& bas = parametre (p, "bas");
    juce::RangedAudioParameter& haut = parametre (p, "haut");
    OndaraEditor::Zone zone{ bas, haut };
};

} // namespace

TEST_F (ZoneFrequences, CeQuiEstSousLePointeur)
{
    bande (200.0f, 2000.0f); // edges at x 159.17 and 310.83
    // Checks the helper against a value worked out by hand, since the pixels in the table below
    // were chosen from it.
    ASSERT_NEAR (x (200.0f), 159.1667f, 0.001f);

    // 0 is the low edge, 1 the high edge, 2 the band between them and -1 nothing. An edge is still
    // grabbed 8.83 px away (168, 302) but no longer at 9.17 px (150, 320). Near an edge, the edge
    // wins over the band.
    const std::pair<int, int> cas[] = {
        { 150, -1 }, { 151, 0 }, { 159, 0 }, { 168, 0 }, { 169, 2 },  { 240, 2 },
        { 301, 2 },  { 302, 1 }, { 311, 1 }, { 319, 1 }, { 320, -1 }, { 460, -1 },
    };
    for (auto [px, attendu] : cas)
        EXPECT_EQ (zone.sous ({ px, 10 }), attendu) << px;

    // Strictly inside the bar, whose bottom 14 px are the labels.
    EXPECT_EQ (zone.sous ({ 240, 0 }), -1);
    EXPECT_EQ (zone.sous ({ 240, 1 }), 2);
    EXPECT_EQ (zone.sous ({ 240, 29 }), 2);
    EXPECT_EQ (zone.sous ({ 240, 30 }), -1);
    bande (20.0f, 20000.0f);
    // The low edge now sits at 7.5, so pixel 0 is within its reach, yet the bar's bounds come
    // first and nothing is grabbed. Pixel 470 mirrors this on the right.
    EXPECT_EQ (zone.sous ({ 0, 10 }), -1);
    EXPECT_EQ (zone.sous ({ 1, 10 }), 0);
    EXPECT_EQ (zone.sous ({ 469, 10 }), 1);
    EXPECT_EQ (zone.sous ({ 470, 10 }), -1);

    // Both edges on the same spot: the low edge wins the tie.
    bande (1000.0f, 1000.0f);
    const int milieu = juce::roundToInt (x (1000.0f));
    // The offsets cover both sides of the shared position, so the low edge wins even when the
    // pointer is to the right of it.
    for (const int dx : { -8, 0, 4, 9 })
        EXPECT_EQ (zone.sous ({ milieu + dx, 10 }), 0) << dx;

    zone.actif = false;
    EXPECT_EQ (zone.sous ({ milieu, 10 }), -1);
}

TEST_F (ZoneFrequences, SurvolEtCurseurs)
{
    bande (200.0f, 2000.0f);
    const std::tuple<int, int, juce::MouseCursor::StandardCursorType> cas[] = {
        { 160, 0, juce::MouseCursor::LeftRightResizeCursor },
        { 240, 2, juce::MouseCursor::DraggingHandCursor },
        { 311, 1, juce::MouseCursor::LeftRightResizeCursor },
        { 400, -1, juce::MouseCursor::NormalCursor },
    };
    for (auto [px, partie, curseur] : cas)
    {
        zone.mouseMove (souris (zone, (float) px, 10.0f));
        EXPECT_EQ (zone.partieSurvolee, partie) << px;
        EXPECT_EQ (zone.getMouseCursor(), juce::MouseCursor (curseur)) << px;
    }

    // The last case left nothing hovered, so an edge is hovered again to give mouseExit something
    // to clear.
    zone.mouseMove (souris (zone, 160.0f, 10.0f));
    zone.mouseExit (souris (zone, 600.0f, 10.0f));
    EXPECT_EQ (zone.partieSurvolee, -1);

    zone.actif = false;
    zone.mouseMove (souris (zone, 160.0f, 10.0f));
    EXPECT_EQ (zone.partieSurvolee, -1);
    // While inactive, the spot that would show the resize cursor shows the pointing hand instead:
    // a press there calls surClicInactif and grabs no edge.
    EXPECT_EQ (zone.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (ZoneFrequences, GlisserUnBord)
{
    struct Cas
    {
        const char* nom;
        float bas, haut;
        float depuis, vers;
        float basAttendu, hautAttendu;
    };
    // The edges stay at least an octave apart: with the high edge at 2000 Hz, the low one stops at
    // 1000. The 10 kHz and 40 Hz stops are what that rule gives at the ends of the axis, 20000 / 2
    // and 20 x 2.
    const Cas cas[] = {
        { "bas vers la droite: une octave sous le haut", 200, 2000, 160, 460, 1000, 2000 },
        { "bas tout à gauche", 200, 2000, 160, -50, 20, 2000 },
        { "bas à 10 kHz au plus", 200, 20000, 160, 469, 10000, 20000 },
        { "haut vers la gauche: une octave au-dessus du bas", 200, 2000, 311, 0, 200, 400 },
        { "haut jamais sous 40 Hz", 20, 2000, 311, 0, 20, 40 },
        { "haut tout à droite", 200, 2000, 311, 600, 200, 20000 },
    };

    for (const auto& c : cas)
    {
        bande (c.bas, c.haut);
        // The listeners are created after bande(), so that its own parameter changes are not
        // recorded.
        Ecoute ecouteBas (bas), ecouteHaut (haut);
        glisser (c.depuis, c.vers);
        EXPECT_FLOAT_EQ (valeur (bas), c.basAttendu) << c.nom;
        EXPECT_FLOAT_EQ (valeur (haut), c.hautAttendu) << c.nom;
        // The zone's own copies, which the band text uses, must agree with the parameters after
        // the drag.
        EXPECT_FLOAT_EQ (zone.valeurBas, c.basAttendu) << c.nom;
        EXPECT_FLOAT_EQ (zone.valeurHaut, c.hautAttendu) << c.nom;

        // One gesture on the edge that moved, none on the other.
        const bool bordBas = c.depuis < 200;
        EXPECT_EQ ((bordBas ? ecouteBas : ecouteHaut).recu, "BVE") << c.nom;
        EXPECT_EQ ((bordBas ? ecouteHaut : ecouteBas).recu, "") << c.nom;
        EXPECT_EQ (zone.partieTiree, -1);
    }

    // Within the limits the edge follows the pointer on the logarithmic axis.
    bande (200.0f, 2000.0f);
    zone.mouseDown (souris (zone, 160.0f, 10.0f));
    // All four targets stay below 1000 Hz, an octave under the high edge, so no limit interferes.
    // The last one turns back to the left within the same gesture.
    for (const float hz : { 300.0f, 500.0f, 900.0f, 60.0f })
    {
        const float px = x (hz);
        zone.mouseDrag (souris (
            zone, { std::round (px), 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 160, 10 }));
        // The inverse of x(), applied to the rounded pixel: 300 Hz rounds to x 186, which stands
        // for about 300.6 Hz. The press was 0.83 px off the edge; keeping that offset would shift
        // the result by almost 4 Hz, so the edge must jump to the pointer itself.
        const float attendu = 20.0f * std::pow (1000.0f, (std::round (px) - 7.5f) / 455.0f);
        EXPECT_NEAR (valeur (bas), attendu, 0.6f) << hz;
    }
    zone.mouseUp (souris (zone, 160.0f, 10.0f));
}

TEST_F (ZoneFrequences, GlisserLeMilieu)
{
    // Within the limits the band moves by the ratio of the frequencies under
    // the pointer at the press and now.
    const auto f = [] (float px) { return 20.0f * std::pow (1000.0f, (px - 7.5f) / 455.0f); };
    bande (100.0f, 400.0f);
    // 91 px is a fifth of the axis, a ratio of 1000^0.2 = 3.98, so 100-400 Hz becomes about
    // 398-1592 Hz.
    glisser (159.0f, 250.0f);
    EXPECT_NEAR (valeur (bas), 100.0f * f (250.0f) / f (159.0f), 0.6f);
    EXPECT_NEAR (valeur (haut), 400.0f * f (250.0f) / f (159.0f), 5.1f);

    // Pressed in the middle of the band, dragged far: each end stops the band.
    struct Cas
    {
        const char* nom;
        float bas, haut, vers;
        float basAttendu, hautAttendu;
    };
    // The first end to reach its limit fixes the ratio for both. In the last case the low edge
    // allows 10000 / 2000 = 5 and the high edge 20000 / 3000 = 6.67, so 5 applies and the band
    // ends at 10000-15000. That band is narrower than an octave and stays so: moving the middle
    // does not widen it.
    const Cas cas[] = {
        { "arrêt à 20 kHz", 100, 400, 1000, 5000, 20000 },
        { "arrêt à 20 Hz", 100, 400, -100, 20, 80 },
        { "déjà à 20 kHz: ne bouge pas", 1000, 20000, 800, 1000, 20000 },
        { "arrêt du bas à 10 kHz", 2000, 3000, 2000, 10000, 15000 },
    };

    for (const auto& c : cas)
    {
        bande (c.bas, c.haut);
        const float depuis = (x (c.bas) + x (c.haut)) / 2.0f;
        ASSERT_EQ (zone.sous ({ (int) depuis, 10 }), 2) << c.nom;
        Ecoute ecouteBas (bas), ecouteHaut (haut);
        // Rounded down like the cast in the check above, so the press lands on the very pixel
        // shown to grab the middle.
        glisser (std::floor (depuis), c.vers);
        EXPECT_NEAR (valeur (bas), c.basAttendu, c.basAttendu * 0.003f) << c.nom;
        EXPECT_NEAR (valeur (haut), c.hautAttendu, c.hautAttendu * 0.003f) << c.nom;
        // The width in octaves is kept (up to the parameters' whole steps).
        EXPECT_NEAR (std::log2 (valeur (haut) / valeur (bas)), std::log2 (c.haut / c.bas), 0.01f) << c.nom;

        // Both parameters get exactly one begin and one end, even when the band cannot move. The
        // number of value changes between them is left open.
        for (auto* e : { &ecouteBas, &ecouteHaut })
        {
            EXPECT_EQ (e->recu.front(), 'B') << c.nom;
            EXPECT_EQ (e->recu.back(), 'E') << c.nom;
            EXPECT_EQ (std::count (e->recu.begin(), e->recu.end(), 'B'), 1) << c.nom;
            EXPECT_EQ (std::count (e->recu.begin(), e->recu.end(), 'E'), 1) << c.nom;
        }
    }

    // A press that grabs nothing drags nothing.
    bande (200.0f, 2000.0f);
    Ecoute ecoute (bas);
    // The drag crosses the high edge and the band on its way to 100, but what is held is decided
    // at the press alone.
    glisser (420.0f, 100.0f);
    EXPECT_EQ (ecoute.recu, "");
}

TEST_F (ZoneFrequences, DoubleClic)
{
    struct Cas
    {
        const char* nom;
        float px;
        float basAttendu, hautAttendu;
        const char *recuBas, *recuHaut;
    };
    // A double-click sends the edge to its own end of the axis, as one complete gesture. Elsewhere
    // not even an empty gesture may reach the host.
    const Cas cas[] = {
        { "bord bas", 160, 20, 2000, "BVE", "" },
        { "bord haut", 311, 200, 20000, "", "BVE" },
        { "milieu", 240, 200, 2000, "", "" },
        { "dehors", 420, 200, 2000, "", "" },
    };
    for (const auto& c : cas)
    {
        bande (200.0f, 2000.0f);
        Ecoute ecouteBas (bas), ecouteHaut (haut);
        zone.mouseDoubleClick (souris (zone, { c.px, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_FLOAT_EQ (valeur (bas), c.basAttendu) << c.nom;
        EXPECT_FLOAT_EQ (valeur (haut), c.hautAttendu) << c.nom;
        EXPECT_EQ (ecouteBas.recu, c.recuBas) << c.nom;
        EXPECT_EQ (ecouteHaut.recu, c.recuHaut) << c.nom;
    }

    // After the low edge went to 20 Hz, the text names the low end.
    bande (200.0f, 2000.0f);
    zone.mouseDoubleClick (souris (zone, { 160.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (zone.texteBande().startsWith ("le grave"));
}

TEST_F (ZoneFrequences, TexteDeLaBande)
{
    using P = OndaraProcessor;
    struct Cas
    {
        bool actif;
        float bas, haut;
        juce::String attendu;
    };
    // An edge counts as being at its end a little before it: 20.5 Hz still does and 20.6 does not,
    // 19900 Hz does and 19899 does not. When the zone is inactive, the frequencies play no part in
    // the text.
    const Cas cas[] = {
        { false, 200, 2000, "tout le son se creuse" },
        { true, 20, 20000, "tout le son" },
        { true, 20.5f, 19900, "tout le son" },
        { true, 20, 150, utf8 ("le grave, jusqu'à ") + P::texteHz (150) },
        { true, 20, 19899, utf8 ("le grave, jusqu'à ") + P::texteHz (19899) },
        { true, 1000, 20000, utf8 ("l'aigu, à partir de ") + P::texteHz (1000) },
        { true, 20.6f, 19900, utf8 ("l'aigu, à partir de ") + P::texteHz (20.6f) },
        { true, 100, 1500, P::texteHz (100) + utf8 (" – ") + P::texteHz (1500) },
    };
    for (const auto& c : cas)
    {
        zone.actif = c.actif;
        // Writing the fields directly bypasses the parameters, so values such as 20.5 reach the
        // text without being rounded to a step.
        zone.valeurBas = c.bas;
        zone.valeurHaut = c.haut;
        EXPECT_EQ (zone.texteBande(), c.attendu) << c.bas << " " << c.haut;
    }
    // The expected texts above are built with texteHz itself, so its format is checked here
    // against literal strings.
    EXPECT_EQ (P::texteHz (1500), "1,5 kHz");
    EXPECT_EQ (P::texteHz (100) + utf8 (" – ") + P::texteHz (1500), utf8 ("100 Hz – 1,5 kHz"));

    // The values shown come from the parameters, host changes included.
    zone.actif = true;
    // The table left 100 and 1500 in the fields, so the text below comes out right only if the
    // parameter changes reach the zone.
    regler (haut, 20000.0f);
    regler (bas, 20.0f);
    regler (haut, 150.0f);
    EXPECT_EQ (zone.texteBande(), utf8 ("le grave, jusqu'à 150 Hz"));
}

TEST_F (ZoneFrequences, ClicInactif)
{
    bande (200.0f, 2000.0f);
    zone.actif = false;
    Ecoute ecouteBas (bas), ecouteHaut (haut);

    // x 160 is on the low edge, where an active zone would start a drag.
    glisser (160.0f, 400.0f); // without a callback: nothing at all
    int appels = 0;
    zone.surClicInactif = [&]
    {
        ++appels;
        // The zone becomes active in the middle of the press, so the drag and release that follow
        // reach an active zone. They must still move nothing, because this press grabbed no part.
        zone.actif = true; // as the editor does when it switches the band on
    };
    glisser (160.0f, 400.0f);

    // Press, drag and release together make a single call.
    EXPECT_EQ (appels, 1);
    EXPECT_EQ (zone.partieTiree, -1);
    EXPECT_EQ (ecouteBas.recu, "");
    EXPECT_EQ (ecouteHaut.recu, "");
    EXPECT_FLOAT_EQ (valeur (bas), 200.0f);
}
