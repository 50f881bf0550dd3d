// The editor window on a real processor: layout at several sizes, the timer's
// copy of the display values and its status line, the mode switching, the
// plot's mapping and the appearance follower.

#include "editor/PanneauNom.h"
#include "tests/editor/OutilsEditeur.h"
#include "velkora/decor/Fond.h"

#include <gtest/gtest.h>

using namespace essai;

namespace
{

using R = juce::Rectangle<int>;

// The expected rectangles follow from a 16 px margin on each side: 720 - 32 leaves rows 688 px
// wide. Going down, the header ends at 56, the curve runs from 66 to 293, the shapes from 301 to
// 357, the band row from 365 to 409, the controls from 415 to 555, and the status and footer lines
// end at 594, which is 610 - 16. Changing one row's height or gap moves all the rows under it, or
// the curve's height.
TEST_F (Fenetre, DispositionALaTailleParDefaut)
{
    auto& e = *editeur;
    // An assertion, not an expectation: every rectangle below assumes this window size, so a
    // different default would only produce a long list of misleading failures.
    ASSERT_EQ (e.getBounds(), R (0, 0, 720, 610));

    // Each entry pairs the measured rectangle with the expected one. In the controls row a button
    // is a fifth of 688, cut from 137.6 to 137. The speed choice therefore starts at 16 + 137 + 10
    // = 163 and ends at 406, and the threshold button starts 10 px later, at 416.
    const std::pair<const char*, std::pair<R, R>> cas[] = {
        { "zoneTete", { e.zoneTete, { 16, 16, 688, 40 } } },
        { "zoneCourbe", { e.zoneCourbe, { 16, 66, 688, 227 } } },
        { "zoneFormes", { e.zoneFormes, { 16, 301, 688, 56 } } },
        { "zoneBande", { e.zoneBande, { 16, 365, 688, 44 } } },
        { "zoneReglages", { e.zoneReglages, { 16, 415, 688, 140 } } },
        { "zoneStatut", { e.zoneStatut, { 16, 555, 688, 24 } } },
        { "zonePied", { e.zonePied, { 16, 579, 688, 15 } } },
        { "choixMode", { e.choixMode->getBounds(), { 504, 21, 200, 30 } } },
        { "boutonQuantite", { e.boutonQuantite->getBounds(), { 16, 415, 137, 140 } } },
        { "boutonSeuil", { e.boutonSeuil->getBounds(), { 416, 415, 137, 140 } } },
        { "choixVitesse", { e.choixVitesse->getBounds(), { 163, 462, 243, 30 } } },
        { "interrupteurTernaire", { e.interrupteurTernaire->getBounds(), { 226, 502, 116, 28 } } },
        { "choixEcoute", { e.choixEcoute->getBounds(), { 557, 462, 143, 30 } } },
        { "choixBande", { e.choixBande->getBounds(), { 16, 365, 206, 30 } } },
        { "zoneFrequences", { e.zoneFrequences->getBounds(), { 234, 365, 470, 44 } } },
        { "choixFormes", { e.choixFormes->getBounds(), { 16, 301, 688, 56 } } },
        { "zoneLibelleVitesse", { e.zoneLibelleVitesse, { 163, 440, 243, 16 } } },
        { "zoneLibelleEcoute", { e.zoneLibelleEcoute, { 557, 440, 143, 16 } } },
        { "zoneAideEcoute", { e.zoneAideEcoute, { 557, 500, 143, 30 } } },
        { "panneauNom", { e.panneauNom->getBounds(), { 0, 0, 720, 610 } } },
    };
    for (const auto& [nom, r] : cas)
        EXPECT_EQ (r.first, r.second) << nom;

    // The name panel already has the full window's bounds, as checked above, so visibility alone
    // keeps it from covering the controls.
    EXPECT_FALSE (e.panneauNom->isVisible());
    EXPECT_FALSE (e.boutonMesFormes->isVisible());
}

TEST_F (Fenetre, PanneauxDuDecorALaTailleParDefaut)
{
    const auto& panneaux = editeur->decor->lesPanneaux();
    // Must stop the test on a mismatch, because the loop below indexes this list up to 13.
    ASSERT_EQ (panneaux.size(), 14u);

    using F = juce::Rectangle<float>;
    // Outlined panels sit half a pixel inside their area. The first tile spans 91 columns from x =
    // 16, giving 16.5 and a width of 90. The pills keep their component's exact bounds, with a
    // radius of half their height: 15 for 30 px, 14 for 28 px.
    const std::pair<F, float> attendus[] = {
        { { 16.0f, 66.0f, 688.0f, 227.0f }, 10.0f },  // the curve display
        { { 16.5f, 301.5f, 90.0f, 55.0f }, 8.0f },    // first shape tile: columns 0..91
        { { 613.5f, 301.5f, 90.0f, 55.0f }, 8.0f },   // last tile: columns 597..688
        { { 234.5f, 365.5f, 469.0f, 29.0f }, 7.0f },  // band zone, its labels left out
        { { 504.0f, 21.0f, 200.0f, 30.0f }, 15.0f },  // mode
        { { 16.0f, 365.0f, 206.0f, 30.0f }, 15.0f },  // band choice
        { { 163.0f, 462.0f, 243.0f, 30.0f }, 15.0f }, // speed
        { { 226.0f, 502.0f, 116.0f, 28.0f }, 14.0f }, // triplets
        { { 557.0f, 462.0f, 143.0f, 30.0f }, 15.0f }, // detector
    };
    // Matches the table above by position, so both need the same length and order. Panels 2 to 6,
    // the middle shape tiles, are left out.
    const size_t indices[] = { 0, 1, 7, 8, 9, 10, 11, 12, 13 };
    for (size_t i = 0; i < std::size (indices); ++i)
    {
        EXPECT_EQ (panneaux[indices[i]].zone, attendus[i].first) << indices[i];
        EXPECT_FLOAT_EQ (panneaux[indices[i]].rayon, attendus[i].second) << indices[i];
    }
}

TEST_F (Fenetre, TaillesDesBoutonsEtDeLaCourbe)
{
    struct Cas
    {
        int w, h, largeurBouton, hauteurCourbe, hauteurReglages;
    };
    // Button width is a fifth of the window width less 32, held between 104 and 140: 620 gives 588
    // / 5, cut to 117, while 551 would give 103 and is raised to 104. Curve and controls row share
    // the height less 243. The curve gives way first, down to 120, then the row down to 118, then
    // the curve again: 502 leaves 259, split 120 + 139, and 480 leaves 237, split 119 + 118.
    const Cas cas[] = {
        { 620, 510, 117, 127, 140 },  // the smallest size
        { 551, 610, 104, 227, 140 },  // a row of 519 px: below 520
        { 552, 610, 104, 227, 140 },  // 520 px: a fifth is 104
        { 732, 610, 140, 227, 140 },  // 700 px: the 140 px cap
        { 1300, 900, 140, 517, 140 }, // the largest size
        { 720, 502, 137, 120, 139 },  // under 503 px high the row shrinks
        { 720, 480, 137, 119, 118 },  // and under 481 px it is 118
    };
    for (const auto& c : cas)
    {
        // Setting the size directly does not go through the constrainer, which is how sizes under
        // its 620 x 510 minimum reach the layout here.
        editeur->setSize (c.w, c.h);
        EXPECT_EQ (editeur->boutonQuantite->getWidth(), c.largeurBouton) << c.w << "x" << c.h;
        EXPECT_EQ (editeur->boutonSeuil->getWidth(), c.largeurBouton) << c.w << "x" << c.h;
        EXPECT_EQ (editeur->zoneCourbe.getHeight(), c.hauteurCourbe) << c.w << "x" << c.h;
        EXPECT_EQ (editeur->zoneReglages.getHeight(), c.hauteurReglages) << c.w << "x" << c.h;
    }
}

TEST_F (Fenetre, RienDeNegatifSousLesLimites)
{
    // Fixed margins and row heights add up to more than these windows offer, so plain subtraction
    // would go below zero. The last pair is tall enough but too narrow, which tests the width by
    // itself.
    for (const auto& [w, h] :
         { std::pair (100, 50), std::pair (0, 0), std::pair (1, 1), std::pair (300, 700) })
    {
        editeur->setSize (w, h);
        auto& e = *editeur;
        for (const auto& r : { e.zoneTete,
                               e.zoneCourbe,
                               e.zoneFormes,
                               e.zoneBande,
                               e.zoneReglages,
                               e.zoneLibelleVitesse,
                               e.zoneLibelleEcoute,
                               e.zoneAideEcoute,
                               e.zoneStatut,
                               e.zonePied })
        {
            EXPECT_GE (r.getWidth(), 0) << w << "x" << h;
            EXPECT_GE (r.getHeight(), 0) << w << "x" << h;
        }
        // Goes through every direct child, hidden ones included, so a control added later is
        // covered without touching this test.
        for (auto* c : e.getChildren())
        {
            EXPECT_GE (c->getWidth(), 0) << w << "x" << h;
            EXPECT_GE (c->getHeight(), 0) << w << "x" << h;
        }
        for (const auto& panneau : e.decor->lesPanneaux())
        {
            EXPECT_GE (panneau.zone.getWidth(), 0.0f);
            EXPECT_GE (panneau.zone.getHeight(), 0.0f);
        }
        const auto c = e.cadreTrace();
        EXPECT_GE (c.getWidth(), 0.0f);
        EXPECT_GE (c.getHeight(), 0.0f);
        peindre (e); // and painting such a window neither asserts nor crashes
    }
}

TEST_F (Fenetre, LimitesDeTaille)
{
    auto* limites = editeur->getConstrainer();
    ASSERT_NE (limites, nullptr);
    EXPECT_EQ (limites->getMinimumWidth(), 620);
    EXPECT_EQ (limites->getMinimumHeight(), 510);
    EXPECT_EQ (limites->getMaximumWidth(), 1300);
    EXPECT_EQ (limites->getMaximumHeight(), 900);
    EXPECT_TRUE (editeur->isResizable());
}

// ---------------------------------------------------------------------------
// Timer and status line

TEST_F (Fenetre, LigneDEtat)
{
    struct Cas
    {
        float mode;
        bool present;
        float niveau;
        double tempo;
        const char* texte;
    };
    // In mode 0 the text depends on the tempo alone. A whole tempo prints without decimals, and
    // that choice comes before rounding: 99.96 is not whole, so it shows as 100.0 and not 100. In
    // mode 1 presence is tested before level, so -10 dB with nothing connected still gives the
    // last message. The level boundary lies above -95, and -90 already counts as sound.
    const Cas cas[] = {
        { 0.0f, false, -100.0f, 120.0, "Calé sur le tempo du morceau : 120 BPM" },
        { 0.0f, true, -10.0f, 128.5, "Calé sur le tempo du morceau : 128.5 BPM" },
        { 0.0f, false, -100.0f, 99.96, "Calé sur le tempo du morceau : 100.0 BPM" },
        { 1.0f, true, -95.0f, 120.0, "Entrée latérale branchée · en attente du son…" },
        { 1.0f, true, -90.0f, 120.0, "Piste reçue : chaque coup au-dessus du seuil lance un creux." },
        { 1.0f,
          false,
          -10.0f,
          120.0,
          "Rien de branché : dans ton logiciel, choisis la piste (kick ou autre) dans le menu « Side Chain » "
          "de Ondara." },
    };
    for (const auto& c : cas)
    {
        regler (parametre (p, "mode"), c.mode);
        p.moteur.sidechainPresent = c.present;
        p.moteur.niveauDb = c.niveau;
        p.tempoAffiche = c.tempo;
        // The tick is called by hand, so the test needs neither a running message loop nor any
        // waiting.
        editeur->timerCallback();
        EXPECT_EQ (editeur->texteStatut, utf8 (c.texte));
    }
}

TEST_F (Fenetre, LaZoneDEtatNEstRepeinteQueSiSonTexteChange)
{
    Repeints repeints (*editeur);

    editeur->timerCallback();
    editeur->timerCallback();
    // Zero also for the first tick: the editor must already hold the right status text when it
    // opens.
    EXPECT_EQ (repeints.compter (editeur->zoneStatut), 0);
    EXPECT_EQ (repeints.compter (editeur->zoneCourbe), 2); // the curve, on every tick

    p.tempoAffiche = 128.5;
    editeur->timerCallback();
    editeur->timerCallback();
    // Two ticks follow the change but one repaint is expected, since the second tick finds the
    // text already up to date.
    EXPECT_EQ (repeints.compter (editeur->zoneStatut), 1);
}

TEST_F (Fenetre, EclatDUnDeclenchement)
{
    editeur->timerCallback();
    EXPECT_EQ (editeur->eclat, 0.0f);

    // The flash is set off by the trigger count differing from the previous tick's, which is why a
    // tick comes before this line.
    p.moteur.nbDeclenchements = p.moteur.nbDeclenchements + 1;
    editeur->timerCallback();
    EXPECT_EQ (editeur->eclat, 1.0f);

    // The fade lasts nine ticks: still above zero after the eighth, and exactly zero after the
    // ninth. The comparison is exact, so the value has to land on 0 and not merely approach it.
    for (int i = 1; i <= 9; ++i)
    {
        editeur->timerCallback();
        if (i < 9)
        {
            EXPECT_GT (editeur->eclat, 0.0f) << i;
        }
    }
    EXPECT_EQ (editeur->eclat, 0.0f);
}

TEST_F (Fenetre, ValeursNonFiniesDuMoteur)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float v : { nan, inf, -inf })
    {
        p.moteur.phaseAffichee = v;
        p.moteur.gainAffiche = v;
        p.moteur.niveauDb = v;
        p.tempoAffiche = (double) v;
        // Both modes are needed because the status line prints the tempo in one and judges the
        // level in the other.
        for (const float mode : { 0.0f, 1.0f })
        {
            regler (parametre (p, "mode"), mode);
            editeur->timerCallback();
            EXPECT_TRUE (std::isfinite (editeur->phase));
            // Any comparison with NaN is false, so this range check rejects NaN as well as the
            // infinities.
            EXPECT_TRUE (editeur->gain >= 0.0f && editeur->gain <= 1.0f);
            EXPECT_TRUE (std::isfinite (editeur->niveauDb));
            EXPECT_TRUE (std::isfinite (editeur->tempo) && editeur->tempo > 0.0);
            EXPECT_FALSE (OndaraEditor::texteVolume (editeur->gain).containsIgnoreCase ("nan"));
            EXPECT_FALSE (editeur->texteStatut.containsIgnoreCase ("nan"));
            peindre (*editeur);
        }
    }
}

// ---------------------------------------------------------------------------
// Mode switching

TEST_F (Fenetre, LeModeActiveLesReglagesDuDetecteur)
{
    auto& e = *editeur;
    // Going on, off and on again checks both directions of the switch, whatever the state at the
    // start.
    for (const float mode : { 1.0f, 0.0f, 1.0f })
    {
        regler (parametre (p, "mode"), mode);
        const bool s = mode > 0.5f;
        const float opacite = s ? 1.0f : 0.32f;
        EXPECT_EQ (e.boutonSeuil->actif, s);
        EXPECT_EQ (e.boutonSeuil->glissiere.isEnabled(), s);
        // JUCE stores a component's alpha in eight bits, so 0.32 comes back as 82 / 255, about
        // 0.3216. Hence a tolerance of one step.
        EXPECT_NEAR (e.boutonSeuil->getAlpha(), opacite, 1.0f / 255.0f);
        EXPECT_EQ (e.choixEcoute->actif, s);
        EXPECT_NEAR (e.choixEcoute->getAlpha(), opacite, 1.0f / 255.0f);
        EXPECT_EQ (
            e.choixEcoute->getMouseCursor(),
            juce::MouseCursor (s ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor));
    }

    // The frequency zone depends on the band parameter and not on the mode, which stays at 1
    // during these four lines.
    regler (parametre (p, "bande"), 1.0f);
    EXPECT_TRUE (e.zoneFrequences->actif);
    regler (parametre (p, "bande"), 0.0f);
    EXPECT_FALSE (e.zoneFrequences->actif);
}

TEST_F (Fenetre, GlisserLaZoneAllumeLaBandeEnUnGeste)
{
    auto& zone = *editeur->zoneFrequences;
    Ecoute bande (parametre (p, "bande"));
    ASSERT_FALSE (zone.actif);

    zone.mouseDown (souris (zone, 200.0f, 10.0f));
    // The last point repeats the press position, making this a 60 px drag to the right.
    zone.mouseDrag (
        souris (zone, { 260.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 200.0f, 10.0f }));
    zone.mouseUp (
        souris (zone, { 260.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1, { 200.0f, 10.0f }));

    // One begin, one value, one end: the switch is turned on once for the whole drag, not once per
    // mouse event, so the host sees a single gesture.
    EXPECT_EQ (bande.recu, "BVE");
    EXPECT_GT (parametre (p, "bande").getValue(), 0.5f);
    EXPECT_TRUE (zone.actif);

    // Already on: a press on the zone no longer touches the band switch.
    zone.mouseDown (souris (zone, 200.0f, 10.0f));
    zone.mouseUp (souris (zone, 200.0f, 10.0f));
    EXPECT_EQ (bande.recu, "BVE");
}

// A drag cut short, by the band switched off from the host or by the window
// closing, still ends every gesture it began: the host would otherwise keep
// the edges "touched" in its automation.
TEST_F (Fenetre, UnGlisseInterrompuFermeSesGestes)
{
    // Closing has to be the second pass, because it destroys the editor that the first pass still
    // needs.
    for (const bool fermer : { false, true })
    {
        SCOPED_TRACE (fermer ? "fenetre fermee" : "bande coupee");
        regler (parametre (p, "bande"), 1.0f);
        // The high edge goes to the top before the low one is set, so the low edge is not placed
        // above it on the way, whatever the values were before.
        regler (parametre (p, "haut"), 20000.0f);
        regler (parametre (p, "bas"), 200.0f);
        regler (parametre (p, "haut"), 2000.0f);
        // Created after the setup above, so that the records hold nothing but the gestures of the
        // drag.
        Ecoute bas (parametre (p, "bas")), haut (parametre (p, "haut"));

        auto& zone = *editeur->zoneFrequences;
        // Area 2 lies between the two edges: a press there begins a gesture on both, which the two
        // checks at the end rely on.
        ASSERT_EQ (zone.sous ({ 240, 10 }), 2);
        zone.mouseDown (souris (zone, 240.0f, 10.0f));

        if (fermer)
        {
            // The button is still down here. The zone reference dangles from this line on, so this
            // branch sends no mouse release.
            editeur.reset();
        }
        else
        {
            regler (parametre (p, "bande"), 0.0f);
            // The release arrives after the band has gone off, and must not end the gestures a
            // second time.
            zone.mouseUp (souris (zone, { 240.0f, 10.0f }, {}, 1, { 240.0f, 10.0f }));
        }

        // Exactly one begin and one end, with no value between them because the mouse did not
        // move.
        EXPECT_EQ (bas.recu, "BE");
        EXPECT_EQ (haut.recu, "BE");
    }
}

// A restored state (a host's undo, a preset) that changes only the user shape
// redraws its tile, which no edit in the window asked for.
TEST_F (Fenetre, LaVignettePersoSuitUnEtatRestaure)
{
    Repeints choix (*editeur->choixFormes);
    // The first refresh absorbs whatever was still pending. The second, after the clearing, then
    // shows that an unchanged state causes no redraw, without which the final check would prove
    // nothing.
    editeur->rafraichir();
    choix.zones.clear();
    editeur->rafraichir();
    EXPECT_TRUE (choix.zones.empty()) << "nothing changed, nothing redrawn";

    juce::MemoryBlock etat;
    {
        OndaraProcessor autre;
        // This processor keeps its defaults apart from the user shape, so the state it saves
        // differs in that alone.
        autre.changerFormePerso (ondara::FormePerso::depuisForme (3), false);
        autre.getStateInformation (etat);
    }
    p.setStateInformation (etat.getData(), (int) etat.getSize());
    editeur->rafraichir();
    EXPECT_FALSE (choix.zones.empty());
}

TEST_F (Fenetre, LaPiluleMesFormesSuitLaFormeEtLeMode)
{
    auto& pilule = *editeur->boutonMesFormes;
    // Shape 6 is the last of the seven tiles, the user's own shape.
    regler (parametre (p, "forme"), 6.0f);
    EXPECT_TRUE (pilule.isVisible());
    const int xTempo = pilule.getX();
    EXPECT_EQ (pilule.getBounds(), R (16 + 688 - 130, 66 + 7, 116, 24));

    regler (parametre (p, "mode"), 1.0f);
    // In mode 1 the plot gives up 32 px on its right. The pill moves by 56, so its right edge,
    // level with the plot's in mode 0, ends up 24 px inside it.
    EXPECT_EQ (pilule.getX(), xTempo - 56);

    regler (parametre (p, "forme"), 2.0f);
    EXPECT_FALSE (pilule.isVisible());
    regler (parametre (p, "forme"), 6.0f);
    EXPECT_TRUE (pilule.isVisible());
}

TEST_F (Fenetre, TexteDeProfondeur)
{
    // A depth of v % leaves a gain of 1 - v / 100, so 75 % leaves 0.25, or -12.0 dB. The words are
    // chosen from the rounded percentage: 99.5 reads as silence although its gain would still be
    // about -46 dB.
    const std::pair<double, const char*> cas[] = {
        { 50.0, "50 %  ·  -6.0 dB" }, { 0.0, "0 %  ·  rien" },       { 100.0, "100 %  ·  silence" },
        { 0.4, "0 %  ·  rien" },      { 99.5, "100 %  ·  silence" }, { 75.0, "75 %  ·  -12.0 dB" },
    };
    for (const auto& [v, t] : cas)
        EXPECT_EQ (OndaraEditor::texteProfondeur (v), utf8 (t)) << v;

    regler (parametre (p, "quantite"), 50.0f);
    EXPECT_EQ (editeur->boutonQuantite->texteAffiche(), utf8 ("50 %  ·  -6.0 dB"));
}

// ---------------------------------------------------------------------------
// The plot's mapping

struct Trace : Fenetre
{
    // Replaces the laid-out curve area with round numbers. A resize would lay it out again, so
    // tests built on this fixture must not change the window size.
    Trace() { editeur->zoneCourbe = { 16, 100, 600, 300 }; }
};

TEST_F (Trace, CadreEtPointsALEcran)
{
    // The plot's margins are 50 px left, 34 top, 14 right and 14 bottom: 600 - 64 = 536 and 300 -
    // 48 = 252.
    EXPECT_EQ (editeur->cadreTrace(), juce::Rectangle<float> (66.0f, 134.0f, 536.0f, 252.0f));

    // Level 1 is at the top and level 0 at the bottom, which holds at full depth, the value these
    // tests start from. The middle point is 66 + 268 = 334 and 134 + 126 = 260.
    const std::pair<juce::Point<float>, juce::Point<float>> cas[] = {
        { { 0.0f, 1.0f }, { 66.0f, 134.0f } },
        { { 1.0f, 0.0f }, { 602.0f, 386.0f } },
        { { 0.5f, 0.5f }, { 334.0f, 260.0f } },
    };
    for (const auto& [courbe, ecran] : cas)
        EXPECT_EQ (editeur->ecranDe (courbe.x, courbe.y), ecran);

    regler (parametre (p, "mode"), 1.0f);
    EXPECT_EQ (editeur->cadreTrace(), juce::Rectangle<float> (66.0f, 134.0f, 504.0f, 252.0f));
}

TEST_F (Trace, DepuisLEcran)
{
    // Values outside the 0 to 1 range, so an output that is not written shows up as a failure.
    float x = -1.0f, y = -1.0f;

    // At a depth of 50 % the level-0 line lies half way down the plot.
    regler (parametre (p, "quantite"), 50.0f);
    editeur->depuisEcran ({ 200.0f, 134.0f + 126.0f }, x, y);
    EXPECT_NEAR (x, 134.0f / 536.0f, 1e-6f);
    EXPECT_NEAR (y, 0.0f, 1e-6f);

    // At 0 % the mapping keeps a depth of 5 %.
    regler (parametre (p, "quantite"), 0.0f);
    // Drawing uses the true depth, so at 0 % even level 0 sits on the top line. The inverse would
    // then divide by zero, hence its 5 % minimum: 252 x 0.05 = 12.6 px for the full range, and 6.3
    // px down reads as 0.5.
    EXPECT_EQ (editeur->ecranDe (0.3f, 0.0f).y, 134.0f);
    editeur->depuisEcran ({ 66.0f, 134.0f + 252.0f * 0.05f * 0.5f }, x, y);
    EXPECT_NEAR (y, 0.5f, 1e-5f);

    // Outside the plot, clamped.
    editeur->depuisEcran ({ -500.0f, 5000.0f }, x, y);
    EXPECT_EQ (x, 0.0f);
    EXPECT_EQ (y, 0.0f);
    editeur->depuisEcran ({ 5000.0f, -5000.0f }, x, y);
    EXPECT_EQ (x, 1.0f);
    EXPECT_EQ (y, 1.0f);
}

// ---------------------------------------------------------------------------
// Appearance

TEST_F (Fenetre, UnChangementDApparenceGardeLaPaletteClaire)
{
    editeur->setVisible (true);
    auto& suivi = *editeur->suivi;

    // The two passes cover the two ways a change is noticed: the system's notification, and the
    // check made from the editor's timer.
    for (const bool parLeSondage : { false, true })
    {
        Repeints repeints (*editeur);
        // Starts from the dark palette so that finding the light one afterwards proves it was put
        // back.
        ondara::paletteActuelle = &ondara::SOMBRE;
        // Flipping the remembered value simulates a change on any machine, whichever appearance it
        // really uses. The check below expects it to be read again from the system.
        suivi.sombre = ! suivi.sombre; // the system now reads the other way

        if (parLeSondage)
        {
            // One tick short of the check: the next brings the count to 30, which runs the check
            // and restarts the count at 0.
            editeur->compteurTheme = 29;
            editeur->timerCallback();
            EXPECT_EQ (editeur->compteurTheme, 0);
        }
        else
        {
            suivi.darkModeSettingChanged();
        }

        EXPECT_EQ (ondara::paletteActuelle, &ondara::CLAIR);
        EXPECT_EQ (suivi.sombre, velkora::theme::apparenceSombre());
        EXPECT_GE (repeints.compter (editeur->getLocalBounds()), 1);
        EXPECT_EQ (editeur->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId),
                   ondara::CLAIR.surface);
    }

    // The backdrop is still drawn: the corner outside every panel shows the picture.
    const auto image = peindre (*editeur);
    // In the 16 px margin on the left, and below the footer, which ends at 594, so no control or
    // panel covers this pixel.
    const auto coin = image.getPixelAt (4, 600);
    EXPECT_LT (coin.getBrightness(), 0.5f);
    EXPECT_FALSE (editeur->decor->renduEnCache().isNull());
}

} // namespace
