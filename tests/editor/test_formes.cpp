// The shape chooser on the processor's "forme": tile geometry, clicks, host
// changes and the Perso thumbnail that follows its source.

#include "tests/editor/OutilsEditeur.h"

#include <gtest/gtest.h>

using namespace essai;

namespace
{

struct ChoixFormes : ::testing::Test
{
    ChoixFormes()
    {
        ondara::paletteActuelle = &ondara::CLAIR;
        formes.setSize (688, 56);
    }

    OndaraProcessor p;
    juce::RangedAudioParameter& forme = parametre (p, "forme");
    OndaraEditor::Formes formes{ forme };
};

// The thumbnail part of tile i (above its name), as pixels.
juce::Image vignette (const juce::Image& i, int tuile)
{
    return i.getClippedImage ({ OndaraEditor::Formes::colonnes (tuile, 688).getStart(), 0, 91, 36 });
}

// Pixels that clearly differ between two pictures of the same size.
int ecart (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            const int d = std::max ({ std::abs (pa.getRed() - pb.getRed()),
                                      std::abs (pa.getGreen() - pb.getGreen()),
                                      std::abs (pa.getBlue() - pb.getBlue()) });
            n += d > 48 ? 1 : 0;
        }
    return n;
}

// The curve's height in each column of a thumbnail: the centre of its ink.
std::vector<float> traceDe (const juce::Image& vignette)
{
    std::vector<float> hauteurs;
    for (int x = 12; x < 80; ++x)
    {
        float somme = 0.0f, poids = 0.0f;
        for (int y = 3; y < 36; ++y)
        {
            const float encre = 1.0f - vignette.getPixelAt (x, y).getBrightness();
            somme += encre * (float) y;
            poids += encre;
        }
        hauteurs.push_back (poids > 0.0f ? somme / poids : -1.0f);
    }
    return hauteurs;
}

float plusGrandEcart (const std::vector<float>& a, const std::vector<float>& b)
{
    float e = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        e = std::max (e, std::abs (a[i] - b[i]));
    return e;
}

} // namespace

TEST_F (ChoixFormes, GeometrieDesTuiles)
{
    // t = 640 / 7: tile 1 covers columns 99 to 190, tile 6 ends at 688.
    EXPECT_EQ (OndaraEditor::Formes::colonnes (0, 688), juce::Range<int> (0, 91));
    EXPECT_EQ (OndaraEditor::Formes::colonnes (1, 688), juce::Range<int> (99, 191));
    EXPECT_EQ (OndaraEditor::Formes::colonnes (6, 688), juce::Range<int> (597, 688));

    const std::pair<juce::Point<int>, int> cas[] = {
        { { 0, 0 }, 0 },     { { 90, 30 }, 0 },   { { 91, 30 }, -1 },  { { 98, 30 }, -1 },
        { { 99, 30 }, 1 },   { { 190, 30 }, 1 },  { { 191, 30 }, -1 }, { { 687, 55 }, 6 },
        { { 688, 30 }, -1 }, { { 687, 56 }, -1 }, { { 50, -1 }, -1 },  { { -1, 10 }, -1 },
    };
    for (auto [point, tuile] : cas)
        EXPECT_EQ (formes.sous (point), tuile) << point.toString();

    // 48 px or narrower: no room for any tile.
    for (const int largeur : { 48, 20, 0 })
    {
        formes.setSize (largeur, 56);
        for (int x = -2; x < 60; ++x)
            ASSERT_EQ (formes.sous ({ x, 20 }), -1) << largeur << " " << x;
    }
}

TEST_F (ChoixFormes, ClicsEtChangementsDeLHote)
{
    int appels = 0;
    formes.surChangement = [&] { ++appels; };
    EXPECT_EQ (formes.choix, 0);

    struct Cas
    {
        const char* nom;
        juce::Point<float> appui, relache;
        std::string recu;
        int choix;
    };
    const Cas cas[] = {
        { "la tuile choisie", { 40, 20 }, { 40, 20 }, "", 0 },
        { "l'écart entre deux tuiles", { 95, 20 }, { 95, 20 }, "", 0 },
        { "relâché sous le contrôle", { 300, 20 }, { 300, 60 }, "", 0 },
        { "une autre tuile", { 300, 20 }, { 300, 20 }, "BVE", 3 },
        { "relâché sur une autre tuile", { 300, 20 }, { 650, 50 }, "BVE", 6 },
    };
    int attendus = 0;
    for (const auto& c : cas)
    {
        Ecoute ecoute (forme);
        clic (formes, c.appui, c.relache);
        attendus += c.recu.empty() ? 0 : 1;
        EXPECT_EQ (ecoute.recu, c.recu) << c.nom;
        EXPECT_EQ (formes.choix, c.choix) << c.nom;
        EXPECT_EQ (appels, attendus) << c.nom;
    }

    regler (forme, 2.0f);
    EXPECT_EQ (formes.choix, 2);
    EXPECT_EQ (appels, attendus + 1);

    formes.mouseMove (souris (formes, 120.0f, 20.0f));
    EXPECT_EQ (formes.celluleSurvolee, 1);
    formes.mouseMove (souris (formes, 95.0f, 20.0f));
    EXPECT_EQ (formes.celluleSurvolee, -1);
    formes.mouseMove (souris (formes, 120.0f, 20.0f));
    formes.mouseExit (souris (formes, 120.0f, 80.0f));
    EXPECT_EQ (formes.celluleSurvolee, -1);
    EXPECT_EQ (formes.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (ChoixFormes, VignettePersoSuitSaSource)
{
    regler (forme, 3.0f); // neither "Classique" nor "Perso" selected

    // Without a source: the default user shape, the point form of "Classique",
    // which its thumbnail follows within a couple of pixels.
    const auto sans = peindre (formes);
    EXPECT_LT (plusGrandEcart (traceDe (vignette (sans, 6)), traceDe (vignette (sans, 0))), 2.0f);

    ondara::FormePerso dessinee;
    dessinee.points = { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    formes.sourcePerso = [&] { return dessinee; };
    const auto avec = peindre (formes);
    EXPECT_GT (plusGrandEcart (traceDe (vignette (avec, 6)), traceDe (vignette (sans, 6))), 5.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (ecart (vignette (avec, i), vignette (sans, i)), 0) << i;

    // Read again at every paint.
    dessinee.points = { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
    const auto changee = peindre (formes);
    EXPECT_GT (plusGrandEcart (traceDe (vignette (changee, 6)), traceDe (vignette (avec, 6))), 5.0f);

    // A shape of fewer than two points stays at full level: a line along the top.
    dessinee.points.clear();
    const auto plate = vignette (peindre (formes), 6);
    EXPECT_GT (compter (plate, ondara::CLAIR.texteEfface, 50, { 10, 5, 70, 3 }), 40);
    EXPECT_EQ (compter (plate, ondara::CLAIR.texteEfface, 50, { 10, 12, 70, 22 }), 0);
}
