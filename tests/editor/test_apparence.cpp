// Palettes, fonts, the backdrop with its cached rendering, and the logo.

#include "assets/Ressources.h"
#include "editor/Logo.h"
#include "tests/editor/OutilsEditeur.h"
#include "velkora/decor/Fond.h"

#include <gtest/gtest.h>

using namespace essai;

namespace
{

struct PaletteEnForce
{
    explicit PaletteEnForce (const ondara::Palette& p) : avant (ondara::paletteActuelle)
    {
        ondara::paletteActuelle = &p;
    }
    ~PaletteEnForce() { ondara::paletteActuelle = avant; }

    const ondara::Palette* avant;
};

juce::Image image (int w, int h, juce::Colour fond)
{
    juce::Image i (juce::Image::ARGB, w, h, true);
    juce::Graphics (i).fillAll (fond);
    return i;
}

// A picture of known content, encoded as PNG (the backdrop decodes any format):
// left half red, right half blue. Kept for the whole run, since the image cache
// knows encoded data by its address.
const juce::MemoryBlock& imageRougeBleu()
{
    static const juce::MemoryBlock octets = []
    {
        auto i = image (40, 20, juce::Colours::blue);
        juce::Graphics g (i);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 20, 20);
        juce::MemoryBlock b;
        juce::MemoryOutputStream flux (b, false);
        juce::PNGImageFormat().writeImageToStream (i, flux);
        flux.flush();
        return b;
    }();
    return octets;
}

} // namespace

TEST (Apparence, PaletteSurDecorEtPolices)
{
    {
        const PaletteEnForce clair (ondara::CLAIR);
        EXPECT_EQ (&ondara::paletteSurDecor(), &ondara::SOMBRE);
    }
    {
        const PaletteEnForce sombre (ondara::SOMBRE);
        EXPECT_EQ (&ondara::paletteSurDecor(), &ondara::SOMBRE);
    }

    EXPECT_TRUE (ondara::police (13.5f, true).isBold());
    EXPECT_FALSE (ondara::police (10.5f, false).isBold());
    EXPECT_FLOAT_EQ (ondara::police (13.5f, true).getHeight(), 13.5f);
    EXPECT_EQ (ondara::police (12.0f, false).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (ondara::mono (9.0f).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (ondara::mono (9.0f).getHeight(), 9.0f);
    EXPECT_FLOAT_EQ (ondara::mono (0.01f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (ondara::mono (1.0e6f).getHeight(), 10000.0f);
}

// Without the fonts that fontconfig's configuration lists, JUCE silently draws no text.
TEST (Apparence, LesDeuxPolicesDessinentDuTexte)
{
    for (const auto& police :
         { ondara::police (12.5f, true), ondara::police (10.5f, false), ondara::mono (11.5f) })
    {
        auto i = image (120, 24, juce::Colours::white);
        juce::Graphics g (i);
        g.setColour (juce::Colours::black);
        g.setFont (police);
        g.drawText ("Ondara 1/16", i.getBounds(), juce::Justification::centred);
        EXPECT_GT (compter (i, juce::Colours::black, 90), 40) << police.toString();
        EXPECT_GT (police.getStringWidthFloat ("Ondara"), 20.0f);
    }
}

TEST (Decor, UnRenduParTailleEnPixels)
{
    velkora::decor::Fond fond (decorclair::donnees, decorclair::taille);
    fond.changerPanneaux ({ { { 16.0f, 66.0f, 688.0f, 227.0f }, 10.0f } });

    auto ecran = image (720, 610, juce::Colours::transparentBlack);
    {
        juce::Graphics g (ecran);
        fond.dessiner (g, 720, 610);
    }
    const auto premier = fond.renduEnCache();
    ASSERT_TRUE (premier.isValid());
    EXPECT_EQ (premier.getBounds(), juce::Rectangle<int> (720, 610));
    EXPECT_EQ (ecran.getPixelAt (360, 600).getAlpha(), 255);

    {
        // Same size again: the same rendering, not a new one.
        juce::Graphics g (ecran);
        fond.dessiner (g, 720, 610);
    }
    EXPECT_TRUE (fond.renduEnCache() == premier);

    // A screen of scale 2: the same window needs twice the pixels.
    auto retina = image (1440, 1220, juce::Colours::transparentBlack);
    {
        juce::Graphics g (retina);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        fond.dessiner (g, 720, 610);
    }
    EXPECT_FALSE (fond.renduEnCache() == premier);
    EXPECT_EQ (fond.renduEnCache().getBounds(), juce::Rectangle<int> (1440, 1220));

    // A new layout drops the rendering; a resized window makes a new one.
    fond.changerPanneaux ({});
    EXPECT_FALSE (fond.renduEnCache().isValid());
    {
        juce::Graphics g (ecran);
        fond.dessiner (g, 700, 600);
    }
    EXPECT_EQ (fond.renduEnCache().getBounds(), juce::Rectangle<int> (700, 600));
}

TEST (Decor, ImageIllisibleOuTailleNulle)
{
    const char dechets[] = "pas une image";
    velkora::decor::Fond fond (dechets, sizeof (dechets));
    fond.changerPanneaux ({ { { 40.0f, 40.0f, 100.0f, 60.0f }, 8.0f } });

    auto ecran = image (200, 160, juce::Colours::white);
    {
        juce::Graphics g (ecran);
        fond.dessiner (g, 200, 160);
    }
    EXPECT_EQ (ecran.getPixelAt (5, 5), juce::Colour (0xFF1A1A22));
    EXPECT_EQ (ecran.getPixelAt (195, 155), juce::Colour (0xFF1A1A22));
    // The panel's shadow is still drawn, darker just under the panel.
    EXPECT_LT (ecran.getPixelAt (90, 106).getBrightness(), juce::Colour (0xFF1A1A22).getBrightness() - 0.02f);

    velkora::decor::Fond sansDonnees (nullptr, 0);
    for (const auto& taille : { juce::Point<int> (0, 0), juce::Point<int> (0, 50), juce::Point<int> (50, 0) })
    {
        auto vide = image (60, 60, juce::Colours::white);
        {
            juce::Graphics g (vide);
            fond.dessiner (g, taille.x, taille.y);
        }
        EXPECT_EQ (compter (vide, juce::Colours::white, 0), 60 * 60);
    }

    auto petit = image (4, 4, juce::Colours::white);
    {
        juce::Graphics g (petit);
        sansDonnees.dessiner (g, 4, 4);
    }
    EXPECT_EQ (petit.getPixelAt (2, 2), juce::Colour (0xFF1A1A22));
}

TEST (Decor, ImageCentreeQuiCouvre)
{
    // 40 x 20 picture in a 20 x 20 window: scale 1, shifted 10 px left, so the
    // window shows the middle of the picture: red on the left, blue on the right.
    const auto& octets = imageRougeBleu();
    velkora::decor::Fond fond (octets.getData(), octets.getSize());
    auto ecran = image (20, 20, juce::Colours::white);
    {
        juce::Graphics g (ecran);
        fond.dessiner (g, 20, 20);
    }
    EXPECT_EQ (ecran.getPixelAt (2, 10), juce::Colours::red);
    EXPECT_EQ (ecran.getPixelAt (8, 10), juce::Colours::red);
    EXPECT_EQ (ecran.getPixelAt (11, 10), juce::Colours::blue);
    EXPECT_EQ (ecran.getPixelAt (18, 10), juce::Colours::blue);

    // A tall window: scale 4 (80 px / 20), 160 px wide, cut 70 px on each side.
    auto haute = image (20, 80, juce::Colours::white);
    {
        juce::Graphics g (haute);
        fond.dessiner (g, 20, 80);
    }
    EXPECT_EQ (haute.getPixelAt (3, 40), juce::Colours::red);
    EXPECT_EQ (haute.getPixelAt (16, 40), juce::Colours::blue);
}

TEST (Ressources, DecorEtLogo)
{
    const auto decor = juce::ImageFileFormat::loadFrom (decorclair::donnees, decorclair::taille);
    EXPECT_EQ (decor.getBounds(), juce::Rectangle<int> (1440, 1220));
    EXPECT_GT (decorclair::taille, 70000u);
    EXPECT_LT (decorclair::taille, 110000u);
    // Dark everywhere, as the light text drawn onto it expects.
    for (const auto& p : { juce::Point<int> (10, 10), { 720, 610 }, { 1430, 1210 }, { 200, 1100 } })
        EXPECT_LT (decor.getPixelAt (p.x, p.y).getPerceivedBrightness(), 0.3f) << p.toString();

    const auto& traces = ondara::lesTraces();
    EXPECT_EQ (&traces, &ondara::lesTraces());

    // Nine bars 7 wide at a pitch of 10.5 from x 4.5, ending at y 86.5, the
    // full ones centred on y 50.
    const auto icone = traces.icone.getBounds();
    EXPECT_NEAR (icone.getX(), 4.5f, 0.01f);
    EXPECT_NEAR (icone.getRight(), 4.5f + 8 * 10.5f + 7.0f, 0.01f);
    EXPECT_NEAR (icone.getBottom(), 86.5f, 0.01f);
    EXPECT_NEAR (icone.getCentreY(), 50.0f, 0.01f);

    std::vector<float> hauts;
    for (int i = 0; i < 9; ++i)
    {
        const float x = 4.5f + 10.5f * (float) i + 3.5f;
        float y = 0.0f;
        while (y < 100.0f && ! traces.icone.contains (x, y))
            y += 0.25f;
        hauts.push_back (y);
        EXPECT_FALSE (traces.icone.contains (x + 4.5f, 85.0f)) << "gap after bar " << i;
    }
    EXPECT_NEAR (hauts[0], 13.5f, 0.3f);
    EXPECT_NEAR (hauts[8], 13.5f, 0.3f);
    EXPECT_EQ (std::max_element (hauts.begin(), hauts.end()) - hauts.begin(), 1);
    for (int i = 2; i < 9; ++i)
        EXPECT_LT (hauts[(size_t) i], hauts[(size_t) i - 1]) << "bar " << i << " rises";

    // Wordmark: on the baseline, capitals 750 high, ink from x 73.
    const auto mot = traces.mot.getBounds();
    EXPECT_NEAR (mot.getX(), 73.0f, 0.5f);
    EXPECT_NEAR (mot.getBottom(), 0.0f, 20.0f);
    EXPECT_NEAR (mot.getY(), -750.0f, 20.0f);
    EXPECT_GT (mot.getWidth(), 2000.0f);
}

TEST (Logo, PlaceSelonLaHauteur)
{
    // Height 15 at (20, 30): icon scale 15 * 1.5 / 80, its middle on y 30; the
    // wordmark's capitals from y 22.5 to 37.5 after the icon.
    auto i = image (220, 60, juce::Colours::black);
    {
        juce::Graphics g (i);
        ondara::dessinerLogo (
            g, { 20.0f, 30.0f }, 15.0f, juce::Colours::white, juce::Colours::red, juce::Colours::blue);
    }

    const float s = 1.5f * 15.0f / 80.0f;
    const int finIcone = juce::roundToInt (20.0f + 91.0f * s);
    const int debutMot = juce::roundToInt (20.0f + 91.0f * s + 0.35f * 15.0f);

    auto bornes = [&] (juce::Rectangle<int> zone)
    {
        juce::Rectangle<int> b;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
                if (i.getPixelAt (x, y).getBrightness() > 0.5f)
                    b = b.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : b.getUnion ({ x, y, 1, 1 });
        return b;
    };

    const auto icone = bornes ({ 0, 0, finIcone + 1, 60 });
    EXPECT_NEAR (icone.getX(), 20, 1);
    EXPECT_NEAR (icone.getRight(), finIcone, 1);
    EXPECT_NEAR (icone.toFloat().getCentreY(), 30.0f, 1.0f);
    EXPECT_NEAR (icone.getHeight(), 73.0f * s, 1.5f);
    // Gradient from the start colour at the bottom left to the end colour at the top right.
    EXPECT_GT (i.getPixelAt (icone.getX() + 1, icone.getBottom() - 2).getRed(), 200);
    EXPECT_GT (i.getPixelAt (icone.getRight() - 2, icone.getY() + 2).getBlue(), 200);

    const auto mot = bornes ({ finIcone + 2, 0, 218 - finIcone, 60 });
    EXPECT_NEAR (mot.getX(), debutMot, 1);
    EXPECT_NEAR (mot.getY(), 22, 1);
    EXPECT_NEAR (mot.getBottom(), 38, 1);
    EXPECT_EQ (i.getPixelAt (mot.getX() + 1, 30).getSaturation(), 0.0f);
}
