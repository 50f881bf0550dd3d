// The knob, the segmented choice, the switch and the pill on the processor's own
// parameters: what a click sends to the host, and what a host change does.

#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

using namespace essai;

namespace
{

// Base of the control tests. GoogleTest builds a new fixture for each test, so every test gets its
// own processor with untouched parameters. The controls are locals of the test bodies and go away
// before p, whose parameters they refer to.
struct Controles : ::testing::Test
{
    // The palette is a global pointer, so an earlier test in the same run may have left another
    // one in place. It is set here and not put back afterwards.
    Controles() { ondara::paletteActuelle = &ondara::CLAIR; }

    OndaraProcessor p;
};

// The order matters: a label's index is the value of the "vitesse" parameter that selects it, so
// value 2 shows "1/4".
juce::StringArray vitesses()
{
    return { "1/1", "1/2", "1/4", "1/8", "1/16" };
}

} // namespace

TEST_F (Controles, BoutonSuitLaPlageDuParametre)
{
    // "bas" has a logarithmic range: the dial's proportion is the parameter's own.
    OndaraEditor::Bouton bas (p.arbre, "bas", "Bas", "", " Hz");
    OndaraEditor::Bouton seuil (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
    bas.setSize (137, 140);
    seuil.setSize (137, 140);

    // The dial keeps a 6 px margin: 137 - 2 * 6 = 125 wide. Its 82 px height leaves 140 - 6 - 82 =
    // 52 px below it.
    EXPECT_EQ (bas.glissiere.getBounds(), juce::Rectangle<int> (6, 6, 125, 82));
    EXPECT_EQ (bas.glissiere.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (bas.glissiere.getTextBoxPosition(), juce::Slider::NoTextBox);
    // Comparing addresses shows that both dials share one look-and-feel object. JUCE does not take
    // ownership of it, so it has to outlive the sliders.
    EXPECT_EQ (&bas.glissiere.getLookAndFeel(), &OndaraEditor::sansDessin());
    EXPECT_EQ (&seuil.glissiere.getLookAndFeel(), &OndaraEditor::sansDessin());
    // Both flags start at the opposite of the expected answer, so the checks can pass only if the
    // call has written them.
    bool surLui = true, surSesEnfants = false;
    bas.getInterceptsMouseClicks (surLui, surSesEnfants);
    EXPECT_FALSE (surLui);
    EXPECT_TRUE (surSesEnfants);

    for (const float hz : { 20.0f, 200.0f, 632.0f, 4000.0f, 10000.0f })
    {
        regler (parametre (p, "bas"), hz);
        // The expected value is read back from the parameter instead of being taken from hz, so
        // any rounding by its range does not count as an error.
        EXPECT_DOUBLE_EQ (bas.glissiere.getValue(),
                          parametre (p, "bas").convertFrom0to1 (parametre (p, "bas").getValue()));
        EXPECT_NEAR (bas.proportion(), parametre (p, "bas").getValue(), 1.0e-5) << hz;
    }

    // 250 px of vertical travel cover the whole range: 125 px up is half of it.
    regler (parametre (p, "seuil"), -60.0f);
    // Created after the starting value is set, so that only the gesture is recorded.
    Ecoute ecoute (parametre (p, "seuil"));
    auto& g = seuil.glissiere;
    g.mouseDown (souris (g, { 60.0f, 60.0f }));
    // The last argument is the press position. The pointer goes from y 60 to y -65, which is 125
    // px up: 125 / 250 = 0.5 of the range, taking -60 dB to -30 dB.
    g.mouseDrag (souris (g, { 60.0f, -65.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 60.0f, 60.0f }));
    g.mouseUp (souris (g, { 60.0f, -65.0f }, {}, 1, { 60.0f, 60.0f }));
    EXPECT_NEAR (seuil.proportion(), 0.5, 0.01);
    EXPECT_FLOAT_EQ (parametre (p, "seuil").convertFrom0to1 (parametre (p, "seuil").getValue()), -30.0f);
    // Only the two ends of the record are checked, so the number of value changes between them
    // stays free.
    EXPECT_EQ (ecoute.recu.front(), 'B');
    EXPECT_EQ (ecoute.recu.back(), 'E');
}

TEST_F (Controles, BoutonTexteDeLaValeur)
{
    OndaraEditor::Bouton seuil (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
    regler (parametre (p, "seuil"), -30.0f);
    EXPECT_EQ (seuil.texteAffiche(), "-30 dB");
    regler (parametre (p, "seuil"), 0.0f);
    EXPECT_EQ (seuil.texteAffiche(), "0 dB");

    // A custom formatter replaces the whole text, suffix included: the result is "v=0.0" without "
    // dB". Setting it to null below brings back the default format that the rounding cases need.
    seuil.texteValeur = [] (double v) { return "v=" + juce::String (v, 1); };
    EXPECT_EQ (seuil.texteAffiche(), "v=0.0");
    seuil.texteValeur = nullptr;

    // Halves round away from zero. The parameter's whole steps cannot hold such
    // values, so the slider is given a free range here.
    seuil.attache.reset();
    // An interval of 0.0 means no snapping, so -2.5 reaches the text as it is.
    seuil.glissiere.setRange (-10.0, 10.0, 0.0);
    // Plain rounding upwards would turn -2.5 into -2. The -0.4 case also checks that no minus sign
    // is left in front of a rounded zero.
    const std::pair<double, const char*> cas[] = {
        { -2.5, "-3 dB" }, { 2.5, "3 dB" }, { -2.4, "-2 dB" }, { -0.4, "0 dB" }, { 0.5, "1 dB" },
    };
    for (auto [v, attendu] : cas)
    {
        seuil.glissiere.setValue (v, juce::dontSendNotification);
        EXPECT_EQ (seuil.texteAffiche(), attendu) << v;
    }
}

TEST_F (Controles, BoutonRevientAuDefaut)
{
    OndaraEditor::Bouton quantite (p.arbre, "quantite", utf8 ("Quantité"), "la profondeur du creux", " %");
    quantite.setSize (137, 140);
    auto& g = quantite.glissiere;
    auto& parametreQuantite = parametre (p, "quantite");

    const std::pair<const char*, std::function<void()>> gestes[] = {
        { "double-clic",
          [&] {
              g.mouseDoubleClick (souris (g, { 60.0f, 40.0f }, {}, 2));
          } },
        { "alt-clic",
          [&]
          {
              const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier |
                                                   juce::ModifierKeys::leftButtonModifier);
              g.mouseDown (souris (g, { 60.0f, 40.0f }, alt));
              // On release the button flag is gone while alt is still held.
              g.mouseUp (souris (g, { 60.0f, 40.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
          } },
    };

    for (auto& [nom, geste] : gestes)
    {
        // Moved away from the default before each gesture, otherwise the second one would pass on
        // the result of the first.
        regler (parametreQuantite, 30.0f);
        EXPECT_DOUBLE_EQ (g.getValue(), 30.0);
        Ecoute ecoute (parametreQuantite);
        geste();
        EXPECT_FLOAT_EQ (parametreQuantite.convertFrom0to1 (parametreQuantite.getValue()), 100.0f) << nom;
        EXPECT_DOUBLE_EQ (g.getValue(), 100.0) << nom;
        // Exactly one begin, one value and one end. A gesture that reset the parameter twice, for
        // example on press and again on release, would leave a longer string.
        EXPECT_EQ (ecoute.recu, "BVE") << nom;
    }
}

TEST_F (Controles, SegmentsCeQueRecoitLHote)
{
    // One click per case: the starting value, where the button goes down and up, then what the
    // host records and the value left. The release point decides: pressed at x 10 and released at
    // x 170, 170 / 40 gives segment 4. The right and bottom edges (x 200, y 30) already count as
    // outside.
    struct Cas
    {
        const char* nom;
        float depart;
        bool actif;
        juce::Point<float> appui, relache;
        std::string recu;
        float valeur;
    };
    // Five items in 200 px: 40 px each.
    const Cas cas[] = {
        { "clic sur le segment choisi", 2.0f, true, { 90, 15 }, { 90, 15 }, "", 2.0f },
        { "clic sur un autre segment", 0.0f, true, { 80, 15 }, { 80, 15 }, "BVE", 2.0f },
        { "relâché sur un autre segment", 0.0f, true, { 10, 15 }, { 170, 15 }, "BVE", 4.0f },
        { "relâché à droite, dehors", 0.0f, true, { 80, 15 }, { 200, 15 }, "", 0.0f },
        { "relâché au-dessus, dehors", 0.0f, true, { 80, 15 }, { 80, -1 }, "", 0.0f },
        { "relâché en dessous, dehors", 0.0f, true, { 80, 15 }, { 80, 30 }, "", 0.0f },
        { "inactif", 0.0f, false, { 80, 15 }, { 80, 15 }, "", 0.0f },
        { "dernier pixel", 0.0f, true, { 199, 29 }, { 199, 29 }, "BVE", 4.0f },
    };

    auto& vitesse = parametre (p, "vitesse");
    for (const auto& c : cas)
    {
        regler (vitesse, c.depart);
        // Built anew after the parameter is set, so the starting choice comes from the parameter
        // and nothing carries over from the previous case. The empty last argument leaves out the
        // change callback.
        OndaraEditor::Segments segments (vitesse, vitesses(), {});
        segments.setSize (200, 30);
        segments.actif = c.actif;
        ASSERT_EQ (segments.choix, (int) c.depart);

        Ecoute ecoute (vitesse);
        clic (segments, c.appui, c.relache);
        EXPECT_EQ (ecoute.recu, c.recu) << c.nom;
        EXPECT_FLOAT_EQ (vitesse.convertFrom0to1 (vitesse.getValue()), c.valeur) << c.nom;
        EXPECT_EQ (segments.choix, (int) c.valeur) << c.nom;
    }
}

TEST_F (Controles, SegmentsSurvolEtChangementDeLHote)
{
    auto& vitesse = parametre (p, "vitesse");
    int appels = 0;
    OndaraEditor::Segments segments (vitesse, vitesses(), [&] { ++appels; });
    segments.setSize (200, 30);
    EXPECT_EQ (appels, 1); // the initial update
    EXPECT_EQ (segments.choix, 2);
    EXPECT_EQ (segments.segmentSurvole, -1);

    // Hovering clamps to the nearest end segment (250 gives 4, -5 gives 0), whereas a click
    // released out there is ignored. 39 and 40 sit on either side of the first boundary.
    const std::pair<float, int> survols[] = { { 0, 0 },   { 39, 0 },  { 40, 1 },
                                              { 199, 4 }, { 250, 4 }, { -5, 0 } };
    for (auto [x, k] : survols)
    {
        segments.mouseMove (souris (segments, x, 10));
        EXPECT_EQ (segments.segmentSurvole, k) << x;
    }
    segments.mouseExit (souris (segments, 250, 10));
    EXPECT_EQ (segments.segmentSurvole, -1);

    segments.actif = false;
    segments.mouseMove (souris (segments, 100, 10));
    EXPECT_EQ (segments.segmentSurvole, -1);

    // The host moves the parameter while the mouse is over the control.
    segments.actif = true;
    segments.mouseMove (souris (segments, 100, 10));
    regler (vitesse, 4.0f);
    EXPECT_EQ (segments.choix, 4);
    EXPECT_EQ (appels, 2);
    // The hover follows the mouse and the choice follows the parameter: x 100 is still in segment
    // 2 although the host chose 4.
    EXPECT_EQ (segments.segmentSurvole, 2);

    // Built on a parameter already moved: shows it from the start.
    OndaraEditor::Segments autre (vitesse, vitesses(), {});
    EXPECT_EQ (autre.choix, 4);
    EXPECT_EQ (autre.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (Controles, InterrupteurBascule)
{
    auto& ternaire = parametre (p, "ternaire");
    int appels = 0;
    OndaraEditor::Interrupteur interrupteur (ternaire, "Ternaire", [&] { ++appels; });
    interrupteur.setSize (116, 28);
    EXPECT_FALSE (interrupteur.allume);
    EXPECT_EQ (appels, 1); // the initial update
    // Cleared so that the counts below cover only later changes.
    appels = 0;

    Ecoute ecoute (ternaire);
    clic (interrupteur, 50, 14);
    EXPECT_EQ (ecoute.recu, "BVE");
    EXPECT_TRUE (interrupteur.allume);
    EXPECT_GT (ternaire.getValue(), 0.5f);
    EXPECT_EQ (appels, 1);

    clic (interrupteur, 10, 10);
    // The record accumulates, so the second click shows as a second "BVE", again a single complete
    // gesture.
    EXPECT_EQ (ecoute.recu, "BVEBVE");
    EXPECT_FALSE (interrupteur.allume);
    EXPECT_EQ (appels, 2);

    // Released outside: nothing.
    clic (interrupteur, { 50, 14 }, { 120, 14 });
    // x 120 lies beyond the 116 px width. The string is the same as before, and the count of 3 at
    // the end confirms that this click did not run the callback either.
    EXPECT_EQ (ecoute.recu, "BVEBVE");

    interrupteur.mouseEnter (souris (interrupteur, 5, 5));
    EXPECT_TRUE (interrupteur.survole);
    interrupteur.mouseExit (souris (interrupteur, 200, 5));
    EXPECT_FALSE (interrupteur.survole);

    regler (ternaire, 1.0f);
    EXPECT_TRUE (interrupteur.allume);
    EXPECT_EQ (appels, 3);
}

TEST_F (Controles, PiluleCliquee)
{
    OndaraEditor::Pilule pilule ("Mes formes");
    pilule.setSize (110, 26);
    clic (pilule, 50, 10); // no action set: nothing happens

    int clics = 0;
    pilule.surClic = [&] { ++clics; };
    clic (pilule, 50, 10);
    EXPECT_EQ (clics, 1);
    // Released at y 40, below the 26 px height, so the count stays at 1.
    clic (pilule, { 50, 10 }, { 50, 40 });
    EXPECT_EQ (clics, 1);

    pilule.mouseEnter (souris (pilule, 5, 5));
    EXPECT_TRUE (pilule.survole);
    pilule.mouseExit (souris (pilule, 200, 5));
    EXPECT_FALSE (pilule.survole);
}

TEST_F (Controles, CoinDeRedimensionnement)
{
    // Four pairs of diagonal lines, light then dark, whatever the hover state.
    OndaraEditor::Look look;
    // Pure red and blue replace the look's own colours so that light and dark lines can be counted
    // separately.
    look.coinClair = juce::Colours::red;
    look.coinFonce = juce::Colours::blue;

    juce::Image images[2];
    for (const bool survol : { false, true })
    {
        // Cleared to transparent, so an alpha of 0 later means that nothing was drawn there. The
        // bool serves as the index: 0 without hover, 1 with it.
        images[survol] = juce::Image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (images[survol]);
        look.drawCornerResizer (g, 20, 20, survol, survol);
    }

    const auto& i = images[0];
    EXPECT_GT (compter (i, juce::Colours::red, 60), 20);
    EXPECT_GT (compter (i, juce::Colours::blue, 60), 20);
    EXPECT_EQ (i.getPixelAt (2, 2).getAlpha(), 0); // the top-left half stays empty
    EXPECT_GT (i.getPixelAt (19, 19).getAlpha(), 0);

    // ASSERT stops at the first differing pixel instead of reporting up to 400 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (i.getPixelAt (x, y), images[1].getPixelAt (x, y));
}
