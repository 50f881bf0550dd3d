// Every control painted at its usual size, at 0 x 0 and at 1 px, and the pictures
// of each control in its states left in the build folder (images-editeur/) for
// a person to look at.

#include "assets/Ressources.h"
#include "editor/Logo.h"
#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

using namespace essai;

namespace
{

// Each literal passes through utf8() on its way in, so labels with accents can be written as plain
// literals; an empty list gives an empty array.
juce::StringArray liste (std::initializer_list<const char*> textes)
{
    juce::StringArray r;
    for (auto* t : textes)
        r.add (utf8 (t));
    return r;
}

// Several pictures of controls stacked into one sheet, each over a backdrop colour.
struct Planche
{
    // The control is painted during the call, so the same one can be changed and added again to
    // show its next state.
    void ajouter (juce::Component& c, juce::Colour fond = juce::Colour (0xFF1C0D36))
    {
        images.push_back (peindre (c, 2.0f, fond));
    }

    // Two passes: the first finds the sheet's size, the second draws. Pictures of 274 x 280 and
    // 274 x 80 give a sheet 274 + 24 = 298 wide and 292 + 92 + 12 = 396 high, with the pictures at
    // y = 12 and y = 304. Both passes must use the same 12 px gap, or the last picture would be
    // cut.
    juce::Image assembler() const
    {
        int w = 0, h = 0;
        for (const auto& i : images)
        {
            w = std::max (w, i.getWidth());
            h += i.getHeight() + 12;
        }
        juce::Image planche (juce::Image::ARGB, w + 24, h + 12, true);
        juce::Graphics g (planche);
        g.fillAll (juce::Colour (0xFF100820));
        int y = 12;
        for (const auto& i : images)
        {
            g.drawImageAt (i, 12, y);
            y += i.getHeight() + 12;
        }
        return planche;
    }

    std::vector<juce::Image> images;
};

struct Images : ::testing::Test
{
    // The palette is a global pointer that another test may have moved, so it is set again for
    // each test, before the body builds its controls.
    Images() { ondara::paletteActuelle = &ondara::CLAIR; }

    // A new processor for each test: parameter values set by one do not reach the next. It also
    // outlives the controls, which are locals of the test body and refer to its parameters.
    OndaraProcessor p;
};

} // namespace

// The loop over the controls states no expectation of its own: it passes when every painting comes
// to its end. 7 controls, 5 sizes, 2 states and 2 calls make 140 paintings.
TEST_F (Images, ChaqueControleSePeintAToutesLesTailles)
{
    OndaraEditor::Bouton bouton (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
    OndaraEditor::Segments segments (
        parametre (p, "vitesse"), liste ({ "1/1", "1/2", "1/4", "1/8", "1/16" }), {});
    // No labels at all: there is a width to share out but no segment to give it to.
    OndaraEditor::Segments vide (parametre (p, "mode"), {}, {});
    OndaraEditor::Interrupteur interrupteur (parametre (p, "ternaire"), "Ternaire", {});
    OndaraEditor::Pilule pilule ("Mes formes");
    OndaraEditor::Zone zone (parametre (p, "bas"), parametre (p, "haut"));
    OndaraEditor::Formes formes (parametre (p, "forme"));
    OndaraEditor::Look look;
    // The look keeps its corner colours in fields; they are filled in by hand because the count
    // below searches for coinFonce.
    look.coinClair = ondara::CLAIR.coinClair;
    look.coinFonce = ondara::CLAIR.coinFonce;

    const std::pair<juce::Component*, juce::Point<int>> controles[] = {
        { &bouton, { 137, 140 } },      { &segments, { 243, 30 } }, { &vide, { 200, 30 } },
        { &interrupteur, { 116, 28 } }, { &pilule, { 110, 26 } },   { &zone, { 470, 44 } },
        { &formes, { 688, 56 } },
    };

    for (const bool actif : { true, false })
    {
        // Just these two controls are switched here; the others are painted in the same state on
        // both rounds.
        zone.actif = actif;
        segments.actif = actif;
        for (auto& [c, usuelle] : controles)
            for (const auto& taille : { usuelle,
                                        juce::Point<int> (0, 0),
                                        juce::Point<int> (1, 1),
                                        juce::Point<int> (1, usuelle.y),
                                        juce::Point<int> (usuelle.x, 1) })
            {
                // The two thin sizes shrink one axis at a time: the zone goes through 470 x 44, 0
                // x 0, 1 x 1, 1 x 44 and 470 x 1.
                c->setSize (taille.x, taille.y);
                peindre (*c);
                peindre (*c, 2.0f);
            }
    }

    for (const int cote : { 0, 1, 16 })
    {
        juce::Image i (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (i);
        look.drawCornerResizer (g, cote, cote, false, false);
        if (cote == 16)
        {
            // Asked at 16 alone: a corner of 0 or 1 px has at most one pixel to colour, far from
            // the ten to be exceeded.
            EXPECT_GT (compter (i, ondara::CLAIR.coinFonce, 10), 10);
        }
    }
}

TEST_F (Images, TexteDessineDansLesControles)
{
    // Text in each font and colour the controls use reaches the pixels.
    OndaraEditor::Pilule pilule ("Mes formes");
    pilule.setSize (110, 26);
    EXPECT_GT (compter (peindre (pilule), ondara::CLAIR.texteSecondaire, 60), 40);

    OndaraEditor::Segments segments (parametre (p, "mode"), liste ({ "Tempo", "Sidechain" }), {});
    segments.setSize (200, 30);
    const auto s = peindre (segments);
    // Two segments share 200 px, so "Tempo" lies in columns 0 to 99 and "Sidechain" in 100 to 199.
    // "mode" is never set here: the test leans on its default choosing the first segment, the one
    // written in texteSurAccent.
    EXPECT_GT (compter (s, ondara::CLAIR.texteSurAccent, 30, { 0, 0, 100, 30 }), 40);
    EXPECT_GT (compter (s, ondara::CLAIR.texteSecondaire, 60, { 100, 0, 100, 30 }), 40);

    OndaraEditor::Bouton bouton (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
    bouton.setSize (137, 140);
    const auto b = peindre (bouton, 1.0f, juce::Colours::black);
    // The title is sought in SOMBRE's text colour although CLAIR is the current palette. The bands
    // follow each other down to the bottom edge: 94 + 18 = 112, then 112 + 28 = 140.
    EXPECT_GT (compter (b, ondara::SOMBRE.texte, 40, { 0, 94, 137, 18 }), 30);       // title
    EXPECT_GT (compter (b, juce::Colour (0xFF858380), 50, { 0, 112, 137, 28 }), 30); // value, caption
}

// What is checked is that each file gets written; the look is left to the eye. Controls live in
// their own block, but the processor is shared, so a parameter set in one block keeps its value in
// the next ones.
TEST_F (Images, PlanchesPourLesYeux)
{
    const auto ecrire = [] (const juce::Image& i, const char* nom)
    { EXPECT_TRUE (ecrirePng (i, nom)) << nom; };

    {
        juce::Image i (juce::Image::ARGB, 1440, 1220, true);
        juce::Graphics g (i);
        g.drawImageAt (juce::ImageFileFormat::loadFrom (decorclair::donnees, decorclair::taille), 0, 0);
        ecrire (i, "decor");
    }

    {
        juce::Image i (juce::Image::ARGB, 1200, 420, true);
        juce::Graphics g (i);
        g.fillAll (juce::Colour (0xFF1C0D36));
        const auto& s = ondara::SOMBRE;
        ondara::dessinerLogo (g, { 40.0f, 110.0f }, 90.0f, s.logoTexte, s.logoDebut, s.logoFin);
        g.setColour (ondara::CLAIR.fond);
        g.fillRect (0, 210, 1200, 210);
        const auto& c = ondara::CLAIR;
        ondara::dessinerLogo (g, { 40.0f, 315.0f }, 90.0f, c.logoTexte, c.logoDebut, c.logoFin);
        ecrire (i, "logo");
    }

    {
        Planche planche;
        OndaraEditor::Bouton quantite (
            p.arbre, "quantite", utf8 ("Quantité"), "la profondeur du creux", " %");
        // Replaces the button's own value text with a longer one. The decibel part is fixed: at 0
        // the button reads "0 %  ·  -6.0 dB", as it does at 50 and 100 after their own percentage.
        quantite.texteValeur = [] (double v)
        { return juce::String (juce::roundToInt (v)) + utf8 (" %  ·  -6.0 dB"); };
        OndaraEditor::Bouton seuil (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
        for (auto* b : { &quantite, &seuil })
            b->setSize (137, 140);
        for (const float v : { 0.0f, 50.0f, 100.0f })
        {
            regler (parametre (p, "quantite"), v);
            planche.ajouter (quantite);
        }
        planche.ajouter (seuil);
        seuil.setAlpha (0.32f);
        planche.ajouter (seuil);
        // 40 px high instead of 140, to see what is left of the button when its height runs short.
        quantite.setSize (137, 40);
        planche.ajouter (quantite);
        ecrire (planche.assembler(), "boutons");
    }

    {
        Planche planche;
        OndaraEditor::Segments vitesse (
            parametre (p, "vitesse"), liste ({ "1/1", "1/2", "1/4", "1/8", "1/16" }), {});
        vitesse.setSize (243, 30);
        planche.ajouter (vitesse);
        // Hover is written straight into the field, with no mouse event. Indices start at 0, so 4
        // is the last segment, "1/16", and -1 below means none.
        vitesse.segmentSurvole = 4;
        planche.ajouter (vitesse);
        vitesse.setAlpha (0.32f);
        vitesse.segmentSurvole = -1;
        planche.ajouter (vitesse);

        OndaraEditor::Interrupteur ternaire (parametre (p, "ternaire"), "Ternaire", {});
        ternaire.setSize (116, 28);
        planche.ajouter (ternaire);
        ternaire.survole = true;
        planche.ajouter (ternaire);
        // survole is still true, so this last picture shows the switch both on and hovered.
        regler (parametre (p, "ternaire"), 1.0f);
        planche.ajouter (ternaire);

        OndaraEditor::Pilule pilule ("Mes formes");
        pilule.setSize (110, 26);
        planche.ajouter (pilule);
        pilule.survole = true;
        planche.ajouter (pilule);
        OndaraEditor::Pilule enregistrer ("Enregistrer");
        enregistrer.accent = true;
        enregistrer.setSize (130, 34);
        planche.ajouter (enregistrer);
        enregistrer.survole = true;
        planche.ajouter (enregistrer);
        ecrire (planche.assembler(), "segments-interrupteur-pilules");
    }

    {
        Planche planche;
        OndaraEditor::Zone zone (parametre (p, "bas"), parametre (p, "haut"));
        zone.setSize (470, 44);
        planche.ajouter (zone);
        zone.actif = true;
        planche.ajouter (zone);
        const std::pair<float, float> bandes[] = {
            { 200.0f, 2000.0f }, { 1000.0f, 20000.0f }, { 20.0f, 20000.0f }, { 5000.0f, 12000.0f }
        };
        for (auto [bas, haut] : bandes)
        {
            regler (parametre (p, "haut"), haut);
            regler (parametre (p, "bas"), bas);
            planche.ajouter (zone);
        }
        // The lower edge moves first here: 5000-12000 becomes 200-12000, then 200-2000. The other
        // order would pass through 5000-2000, a band whose edges are crossed.
        regler (parametre (p, "bas"), 200.0f);
        regler (parametre (p, "haut"), 2000.0f);
        zone.partieSurvolee = 0;
        planche.ajouter (zone);
        // Hover is cleared before the drag is set, so each picture shows one of the two states.
        zone.partieSurvolee = -1;
        zone.partieTiree = 2;
        planche.ajouter (zone);
        ecrire (planche.assembler(), "zone");
    }

    {
        Planche planche;
        OndaraEditor::Formes formes (parametre (p, "forme"));
        formes.setSize (688, 56);
        planche.ajouter (formes);
        // The hovered tile (2) and the chosen one (6) differ, so both marks can be seen in one
        // picture.
        formes.celluleSurvolee = 2;
        regler (parametre (p, "forme"), 6.0f);
        planche.ajouter (formes);
        // Set after the second picture: that one shows the default user shape in the last tile,
        // the third one this curve.
        formes.sourcePerso = []
        {
            ondara::FormePerso f;
            f.points = {
                { 0.0f, 0.2f, 0.0f }, { 0.4f, 0.9f, 0.5f }, { 0.6f, 0.1f, 0.0f }, { 1.0f, 1.0f, -0.4f }
            };
            return f;
        };
        formes.celluleSurvolee = -1;
        planche.ajouter (formes);
        ecrire (planche.assembler(), "formes");
    }
}
