// The naming panel on its own: its layout, and what real key presses and clicks
// do with the typed name.

#include "editor/PanneauNom.h"
#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

#include <optional>

using namespace essai;

namespace
{

// Checks where a naming panel places its parts and which gestures make it hand over a name. The
// fixture gives each test a fresh visible panel holding a default name, with the surNom callback
// storing its argument in recu. Tests act on the field, the buttons or the panel, then read two
// results: whether the panel is still visible and what reached recu. The click positions assume
// the fixture's 720 x 610 size.
struct Panneau : ::testing::Test
{
    Panneau()
    {
        ondara::paletteActuelle = &ondara::CLAIR;
        panneau.setSize (720, 610);
        panneau.surNom = [this] (juce::String nom) { recu = nom; };
        panneau.saisie.setText ("Ma forme 2", false);
        panneau.setVisible (true);
    }

    void taper (const juce::String& texte)
    {
        for (auto c : texte)
            panneau.saisie.keyPressed (juce::KeyPress (c, {}, c));
    }

    OndaraEditor::PanneauNom panneau;
    // Empty means surNom was not called, which stays distinct from a call with an empty name.
    std::optional<juce::String> recu;
};

} // namespace

TEST_F (Panneau, SeDisposeAuMilieu)
{
    struct Cas
    {
        int largeur, hauteur;
        juce::Rectangle<int> carte, titre, saisie, enregistrer, annuler;
    };
    // At 720 x 610 the 440 x 196 card is centred: x = (720 - 440) / 2 = 140, y = (610 - 196) / 2 =
    // 207.
    const Cas cas[] = {
        { 720,
          610,
          { 140, 207, 440, 196 },
          { 164, 227, 392, 58 },
          { 164, 285, 392, 36 },
          { 426, 337, 130, 34 },
          { 316, 337, 100, 34 } },
        // Narrower than the card: the card shrinks, the buttons share what is left.
        { 250,
          300,
          { 16, 52, 218, 196 },
          { 40, 72, 170, 58 },
          { 40, 130, 170, 36 },
          { 80, 182, 130, 34 },
          { 40, 182, 30, 34 } },
        // Too small for anything inside: no size goes negative.
        { 60,
          100,
          { 16, -48, 28, 196 },
          { 40, -28, 0, 58 },
          { 40, 30, 0, 36 },
          { 40, 82, 0, 34 },
          { 40, 82, 0, 34 } },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.largeur) + " x " + juce::String (c.hauteur));
        panneau.setSize (c.largeur, c.hauteur);
        EXPECT_EQ (panneau.carte, c.carte);
        EXPECT_EQ (panneau.zoneTitre, c.titre);
        EXPECT_EQ (panneau.saisie.getBounds(), c.saisie);
        EXPECT_EQ (panneau.boutonEnregistrer.getBounds(), c.enregistrer);
        EXPECT_EQ (panneau.boutonAnnuler.getBounds(), c.annuler);
    }
}

TEST_F (Panneau, EntreeEtEnregistrerDonnentLeNomTapeSansSesBlancs)
{
    // Typing over the selected default name replaces it.
    panneau.saisie.selectAll();
    taper ("  Basse / kick  ");
    EXPECT_EQ (panneau.saisie.getText(), "  Basse / kick  ");

    panneau.saisie.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // JUCE's text editor posts Return as a message, so the panel reacts only once the queue has
    // run.
    traiterMessages();
    EXPECT_FALSE (panneau.isVisible());
    EXPECT_EQ (recu, juce::String ("Basse / kick"));

    // Clearing recu keeps the name from the Return key from satisfying the check after the click.
    recu.reset();
    panneau.setVisible (true);
    // Nothing is retyped: the field must keep its text while the panel is hidden.
    clic (panneau.boutonEnregistrer, 60.0f, 17.0f);
    EXPECT_FALSE (panneau.isVisible());
    EXPECT_EQ (recu, juce::String ("Basse / kick"));

    // An empty name is handed on too: the save turns it into "Ma forme".
    recu.reset();
    panneau.setVisible (true);
    panneau.saisie.setText ("   ", false);
    panneau.valider();
    // An optional without a value would not equal an empty string, so this also proves the
    // callback ran.
    EXPECT_EQ (recu, juce::String());
}

TEST_F (Panneau, EchapAnnulerEtUnClicHorsDeLaCarteNeDonnentRien)
{
    struct Cas
    {
        const char* quoi;
        std::function<void (OndaraEditor::PanneauNom&)> geste;
        bool resteVisible;
    };
    const Cas cas[] = {
        { "Escape",
          [] (auto& p)
          {
              p.saisie.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
              traiterMessages();
          },
          false },
        { "Annuler", [] (auto& p) { clic (p.boutonAnnuler, 50.0f, 17.0f); }, false },
        { "click above the card", [] (auto& p) { clic (p, 360.0f, 100.0f); }, false },
        { "click beside the card", [] (auto& p) { clic (p, 600.0f, 300.0f); }, false },
        { "click on the card's edge, outside", [] (auto& p) { clic (p, 139.0f, 300.0f); }, false },
        { "click on the card itself", [] (auto& p) { clic (p, 150.0f, 220.0f); }, true },
        { "pressed on Annuler, released outside it",
          [] (auto& p) {
              // Positions are local to the 100 px wide button, so x = 150 is outside it. In the
              // panel that is 316 + 150 = 466, over Enregistrer, which must not fire either.
              clic (p.boutonAnnuler, { 50.0f, 17.0f }, { 150.0f, 17.0f });
          },
          true },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        // Most gestures hide the panel, so each case shows it again. recu needs no reset because
        // no case may set it.
        panneau.setVisible (true);
        c.geste (panneau);
        EXPECT_EQ (panneau.isVisible(), c.resteVisible);
        EXPECT_FALSE (recu.has_value());
    }
}
