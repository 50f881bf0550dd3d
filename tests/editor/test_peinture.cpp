// The editor's own painting, probed where a pixel's place and colour are known,
// and the window's pictures left in the build folder for a person to look at.

#include "editor/Logo.h"
#include "tests/editor/OutilsEditeur.h"
#include "velkora/decor/Fond.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// Handles one pending message of the message thread; the library is built
// without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace essai;

namespace
{

const ondara::Palette& clair = ondara::CLAIR;

struct Peinture : Fenetre
{
    // One timer tick after the engine published these values.
    void publier (float phase, float gain, float niveau, bool present, bool declenche = false)
    {
        p.moteur.phaseAffichee = phase;
        p.moteur.gainAffiche = gain;
        p.moteur.niveauDb = niveau;
        p.moteur.sidechainPresent = present;
        if (declenche)
            p.moteur.nbDeclenchements = p.moteur.nbDeclenchements + 1;
        editeur->timerCallback();
    }

    juce::Image image() { return peindre (*editeur); }

    static bool proche (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance &&
               std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
};

TEST_F (Peinture, IndicationQuandLaQuantiteEstTropFaible)
{
    const auto cadre = editeur->cadreTrace().toNearestInt();
    // The middle of the plot, away from the dip curve (which lies near the top
    // edge at these depths) and the grid.
    const auto milieu = cadre.withSizeKeepingCentre (260, 14);

    for (const auto& [quantite, montree] :
         { std::pair (0.0f, true), std::pair (4.0f, true), std::pair (5.0f, false) })
    {
        regler (parametre (p, "quantite"), quantite);
        EXPECT_EQ (compter (image(), clair.texteSecondaire, 30, milieu) > 40, montree) << quantite;
    }
}

TEST_F (Peinture, PointAuRepos_EtCurseur)
{
    regler (parametre (p, "mode"), 1.0f);
    publier (-1.0f, 1.0f, -100.0f, true);
    const auto cadre = editeur->cadreTrace();

    // Between dips: the dot rests at the plot's top-right corner, in the faint colour.
    auto i = image();
    EXPECT_TRUE (proche (i.getPixelAt ((int) cadre.getRight(), (int) cadre.getY()), clair.texteDiscret))
        << i.getPixelAt ((int) cadre.getRight(), (int) cadre.getY()).toDisplayString (true);

    // No playhead line: a column down the plot (off the grid) is no darker than
    // its neighbour.
    const int x = (int) std::round (cadre.getX() + cadre.getWidth() * 0.3f);
    const auto lignesSombres = [&] (const juce::Image& im)
    {
        int n = 0;
        for (int y = (int) cadre.getBottom() - 30; y < (int) cadre.getBottom() - 10; ++y)
            n += im.getPixelAt (x, y).getBrightness() < im.getPixelAt (x + 3, y).getBrightness() - 0.05f ? 1
                                                                                                         : 0;
        return n;
    };
    EXPECT_EQ (lignesSombres (i), 0);

    // During a dip: the playhead crosses the plot, the dot is in the text colour.
    publier (0.3f, 0.3f, -100.0f, true);
    i = image();
    EXPECT_EQ (lignesSombres (i), 20);
    const auto point = editeur->ecranDe (0.3f, ondara::courbe (0, 0.3f));
    EXPECT_TRUE (proche (i.getPixelAt ((int) point.x, (int) point.y), clair.texte, 10));
}

TEST_F (Peinture, HaloEtSeuilApresUnDeclenchement)
{
    regler (parametre (p, "mode"), 1.0f);
    regler (parametre (p, "seuil"), -30.0f);
    publier (-1.0f, 1.0f, -100.0f, true);
    const auto cadre = editeur->cadreTrace();
    // In the gap above the plot, inside the halo's 13 px radius, outside the dot.
    const juce::Point<int> bordHalo ((int) cadre.getRight() - 6, (int) cadre.getY() - 6);

    // The meter: rightmost 12 px of the Tempo-mode plot width; the threshold
    // marker at -30 dB is half way down.
    const float xMetre = cadre.getX() + (float) editeur->zoneCourbe.getWidth() - 64.0f - 12.0f;
    const juce::Point<int> marqueur ((int) xMetre - 3, (int) (cadre.getY() + cadre.getHeight() * 0.5f));

    auto i = image();
    EXPECT_TRUE (proche (i.getPixelAt (marqueur.x, marqueur.y), clair.texte, 10))
        << i.getPixelAt (marqueur.x, marqueur.y).toDisplayString (true) << " " << marqueur.toString();
    EXPECT_TRUE (proche (i.getPixelAt (bordHalo.x, bordHalo.y), clair.panneau, 10))
        << i.getPixelAt (bordHalo.x, bordHalo.y).toDisplayString (true);

    publier (-1.0f, 1.0f, -100.0f, true, true);
    ASSERT_EQ (editeur->eclat, 1.0f);
    i = image();
    EXPECT_TRUE (proche (i.getPixelAt (marqueur.x, marqueur.y), clair.fuchsia, 10));
    const auto halo = clair.panneau.overlaidWith (clair.fuchsia.withAlpha ((juce::uint8) 89));
    EXPECT_TRUE (proche (i.getPixelAt (bordHalo.x, bordHalo.y), halo, 10))
        << i.getPixelAt (bordHalo.x, bordHalo.y).toDisplayString (true);

    // Ten ticks later the flash is gone.
    for (int t = 0; t < 10; ++t)
        editeur->timerCallback();
    i = image();
    EXPECT_TRUE (proche (i.getPixelAt (marqueur.x, marqueur.y), clair.texte, 10));
    EXPECT_TRUE (proche (i.getPixelAt (bordHalo.x, bordHalo.y), clair.panneau, 10));
}

TEST_F (Peinture, BarreDeNiveau)
{
    regler (parametre (p, "mode"), 1.0f);
    regler (parametre (p, "seuil"), 0.0f); // keep the marker at the meter's top
    const auto cadre = editeur->cadreTrace();
    const float xMetre = cadre.getX() + (float) editeur->zoneCourbe.getWidth() - 64.0f - 12.0f;
    const juce::Point<int> bas ((int) xMetre + 6, (int) cadre.getBottom() - 8);

    struct Cas
    {
        float niveau;
        bool present, barre;
    };
    for (const auto& c : { Cas{ -10.0f, true, true },
                           Cas{ -59.0f, false, false },
                           Cas{ -70.0f, true, false },
                           Cas{ 0.0f, true, true },
                           Cas{ -10.0f, false, false } })
    {
        publier (-1.0f, 1.0f, c.niveau, c.present);
        const auto px = image().getPixelAt (bas.x, bas.y);
        EXPECT_EQ (proche (px, clair.fondEnfonce, 4), ! c.barre)
            << c.niveau << " " << px.toDisplayString (true);
    }
}

TEST_F (Peinture, TextesDesLectures)
{
    const std::pair<float, const char*> volumes[] = {
        { 1.0f, "volume 0.0 dB" }, { 0.995f, "volume 0.0 dB" }, { 0.5f, "volume -6.0 dB" },
        { 0.0f, "volume −∞ dB" },  { 0.001f, "volume −∞ dB" },  { 0.1f, "volume -20.0 dB" },
    };
    for (const auto& [g, t] : volumes)
        EXPECT_EQ (OndaraEditor::texteVolume (g), utf8 (t)) << g;

    struct Cas
    {
        float mode, vitesse, ternaire;
        const char* texte;
    };
    for (const auto& c : { Cas{ 0.0f, 3.0f, 1.0f, "un cycle = 1/8 ternaire" },
                           Cas{ 0.0f, 2.0f, 0.0f, "un cycle = 1/4" },
                           Cas{ 1.0f, 4.0f, 0.0f, "un creux à chaque coup · durée 1/16" } })
    {
        regler (parametre (p, "mode"), c.mode);
        regler (parametre (p, "vitesse"), c.vitesse);
        regler (parametre (p, "ternaire"), c.ternaire);
        EXPECT_EQ (editeur->texteCycle(), utf8 (c.texte));
    }

    EXPECT_EQ (editeur->texteAnticipation(), "anticipation 6 ms"); // not prepared yet
    for (const double taux : { 44100.0, 48000.0, 96000.0 })
    {
        p.prepareToPlay (taux, 512);
        EXPECT_EQ (editeur->texteAnticipation(), "anticipation 6 ms") << taux;
    }
}

TEST_F (Peinture, SousTitreOmisQuandIlNeTientPas)
{
    // The header painted with nothing but the backdrop and the logo.
    const auto enTeteSeul = [this]
    {
        juce::Image i (juce::Image::ARGB, editeur->getWidth(), editeur->getHeight(), true);
        juce::Graphics g (i);
        editeur->decor->dessiner (g, i.getWidth(), i.getHeight());
        const auto& d = ondara::paletteSurDecor();
        ondara::dessinerLogo (g, { 16.0f, 36.0f }, 15.0f, d.logoTexte, d.logoDebut, d.logoFin);
        return i;
    };
    const auto differents = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> zone)
    {
        int n = 0;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };

    for (const auto& [largeur, montre] : { std::pair (720, true), std::pair (440, false) })
    {
        editeur->setSize (largeur, 610);
        const juce::Rectangle<int> entre (135, 16, editeur->choixMode->getX() - 12 - 135, 40);
        ASSERT_FALSE (entre.isEmpty());
        EXPECT_EQ (differents (image(), enTeteSeul(), entre) > 50, montre) << largeur;
    }
}

TEST_F (Peinture, DeclenchePar_AttenueEnModeTempo)
{
    // The ink of the label: how far its pixels stand from the bare backdrop.
    juce::Image fond (juce::Image::ARGB, editeur->getWidth(), editeur->getHeight(), true);
    {
        juce::Graphics g (fond);
        editeur->decor->dessiner (g, fond.getWidth(), fond.getHeight());
    }
    const auto encre = [&]
    {
        const auto i = image();
        double somme = 0.0;
        const auto zone = editeur->zoneLibelleEcoute;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
                somme += (double) std::abs (i.getPixelAt (x, y).getBrightness() -
                                            fond.getPixelAt (x, y).getBrightness());
        return somme;
    };

    regler (parametre (p, "mode"), 1.0f);
    const double plein = encre();
    regler (parametre (p, "mode"), 0.0f);
    const double attenue = encre();

    EXPECT_GT (plein, 20.0);
    EXPECT_NEAR (attenue / plein, 0.32, 0.06);
}

TEST_F (Peinture, PoigneesDeLaFormePerso)
{
    regler (parametre (p, "forme"), 6.0f);
    ondara::FormePerso f;
    f.points = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.4f, 0.6f }, { 0.502f, 0.9f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    p.changerFormePerso (f, false);

    editeur->pointSurvole = 1;
    editeur->poigneeSurvolee = 0;
    const auto i = image();

    // Points: the hovered one larger and fuchsia, the others violet.
    const auto survole = editeur->ecranDe (0.5f, 0.4f);
    EXPECT_TRUE (proche (i.getPixelAt ((int) survole.x + 5, (int) survole.y), clair.fuchsia, 20));
    const auto fin = editeur->ecranDe (1.0f, 1.0f);
    EXPECT_TRUE (proche (i.getPixelAt ((int) fin.x - 2, (int) fin.y + 2), clair.violet, 20));

    // Handles: segment 0 carries one (fuchsia outline, hovered); segment 1 is
    // too narrow (0.002) to carry one.
    EXPECT_TRUE (OndaraEditor::porteUnePoignee (f.points[0], f.points[1]));
    EXPECT_FALSE (OndaraEditor::porteUnePoignee (f.points[1], f.points[2]));
    EXPECT_TRUE (OndaraEditor::porteUnePoignee (f.points[2], f.points[3]));
    const auto forme = p.lireFormePerso();
    const auto poignee = editeur->ecranDe (0.25f, forme.valeur (0.25f));
    EXPECT_TRUE (proche (
        i.getPixelAt ((int) std::round (poignee.x), (int) std::round (poignee.y)), clair.panneau, 20));
    EXPECT_GT (compter (i, clair.fuchsia, 30, juce::Rectangle<int> (11, 11).withCentre (poignee.toInt())), 6);
}

// ---------------------------------------------------------------------------
// Pictures for the eyes

TEST_F (Peinture, ImagesDeLaFenetre)
{
    const auto ecrire = [] (const juce::Image& i, const char* nom)
    { EXPECT_TRUE (ecrirePng (i, nom)) << nom; };
    p.prepareToPlay (48000.0, 512);

    // Tempo mode, "Classique" at 100 %, a dip under way.
    p.tempoAffiche = 124.0;
    publier (0.18f, 0.42f, -100.0f, false);
    ecrire (image(), "fenetre-tempo");

    // Sidechain mode during a dip, right after a trigger, the input above the threshold.
    regler (parametre (p, "mode"), 1.0f);
    regler (parametre (p, "seuil"), -30.0f);
    regler (parametre (p, "quantite"), 80.0f);
    publier (0.12f, 0.35f, -12.0f, true, true);
    ecrire (image(), "fenetre-sidechain");

    // Perso selected, a handle hovered, band mode on.
    regler (parametre (p, "forme"), 6.0f);
    regler (parametre (p, "bande"), 1.0f);
    ondara::FormePerso f;
    f.points = { { 0.0f, 0.0f, 0.0f },
                 { 0.25f, 0.55f, 0.5f },
                 { 0.5f, 0.3f, -0.4f },
                 { 0.75f, 0.95f, 0.0f },
                 { 1.0f, 1.0f, 0.0f } };
    p.changerFormePerso (f, false);
    editeur->poigneeSurvolee = 1;
    editeur->pointSurvole = 3;
    publier (0.4f, 0.5f, -40.0f, true);
    ecrire (image(), "fenetre-perso");

    editeur->pointSurvole = editeur->poigneeSurvolee = -1;
    regler (parametre (p, "forme"), 0.0f);
    editeur->setSize (1300, 900);
    editeur->timerCallback();
    ecrire (image(), "fenetre-grande");

    regler (parametre (p, "mode"), 0.0f);
    editeur->setSize (620, 510);
    editeur->timerCallback();
    ecrire (image(), "fenetre-petite");
}

// ---------------------------------------------------------------------------
// Several editors at once, and editors opened and closed while audio runs

TEST (Editeurs, PlusieursALaFois)
{
    OndaraProcessor a, b;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editeurs;
    for (auto* p : { &a, &a, &b, &a, &b })
        editeurs.emplace_back (p->createEditor());

    regler (parametre (a, "mode"), 1.0f);
    for (auto& e : editeurs)
    {
        auto& ed = static_cast<OndaraEditor&> (*e);
        ed.timerCallback();
        peindre (ed);
        EXPECT_EQ (ed.boutonSeuil->actif, ed.getAudioProcessor() == static_cast<juce::AudioProcessor*> (&a))
            << "only the editors of the processor that changed mode";
    }

    // Closed in another order than opened.
    editeurs.erase (editeurs.begin() + 1);
    editeurs.erase (editeurs.begin() + 2);
    for (auto& e : editeurs)
        static_cast<OndaraEditor&> (*e).timerCallback();
}

TEST (Editeurs, OuvertsEtFermesPendantLeSon)
{
    OndaraProcessor p;
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> fin{ false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> tampon (4, 256);
            juce::MidiBuffer midi;
            float t = 0.0f;
            while (! fin)
            {
                for (int c = 0; c < 4; ++c)
                    for (int i = 0; i < 256; ++i)
                        tampon.setSample (c, i, 0.5f * std::sin (t += 0.05f));
                p.processBlock (tampon, midi);
            }
        });

    for (int n = 0; n < 100; ++n)
    {
        std::unique_ptr<juce::AudioProcessorEditor> e (p.createEditor());
        auto& ed = static_cast<OndaraEditor&> (*e);
        for (int t = 0; t < 3; ++t)
            ed.timerCallback();
        if (n % 10 == 0)
            peindre (ed);
        // Queued callbacks of a closed editor must find nothing to touch.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    fin = true;
    audio.join();
}

} // namespace
