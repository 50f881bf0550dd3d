// Makes the editor's backdrop picture (assets/decor.jpg): a dark violet-to-purple
// field with a soft lighter area, faint repeating dip curves in violet and fuchsia
// and a row of small light dots near the bottom. Deterministic: the same program
// gives the same picture.
//
//   ondara_generer_decor <output.jpg>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>

namespace
{

constexpr int LARGEUR = 1440;
constexpr int HAUTEUR = 1220;

// The recovering part of a dip: 0 at the drop, back to 1 at the end of the cycle.
float remontee (float phase)
{
    return 1.0f - std::pow (1.0f - phase, 2.6f);
}

juce::Path creux (float base, float amplitude, float periode, float decalage)
{
    juce::Path p;
    bool premier = true;

    for (float x = -periode; x <= (float) LARGEUR + periode; x += 2.0f)
    {
        const float position = (x - decalage) / periode;
        const float phase = position - std::floor (position);
        const float y = base - amplitude * remontee (phase);

        if (premier)
        {
            p.startNewSubPath (x, y);
            premier = false;
        }
        else
        {
            // The vertical drop at the start of every cycle.
            const float avant = (x - 2.0f - decalage) / periode;
            if (std::floor (avant) != std::floor (position))
                p.lineTo (x, base - amplitude);

            p.lineTo (x, y);
        }
    }

    return p;
}

void tracerCreux (juce::Graphics& g, const juce::Path& p, juce::Colour couleur, float alpha)
{
    // A wide faint stroke under a thin one gives the line a soft glow.
    g.setColour (couleur.withAlpha (alpha * 0.22f));
    g.strokePath (p,
                  juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (couleur.withAlpha (alpha * 0.45f));
    g.strokePath (p,
                  juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (couleur.withAlpha (alpha));
    g.strokePath (p,
                  juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void halo (juce::Graphics& g, juce::Point<float> centre, float rayon, juce::Colour couleur)
{
    juce::ColourGradient d (couleur, centre, couleur.withAlpha (0.0f), centre.translated (rayon, 0.0f), true);
    d.addColour (0.45, couleur.withMultipliedAlpha (0.45f));
    g.setGradientFill (d);
    g.fillEllipse (juce::Rectangle<float> (rayon * 2.0f, rayon * 2.0f).withCentre (centre));
}

juce::Image dessiner()
{
    juce::Image image (juce::Image::ARGB, LARGEUR, HAUTEUR, true);
    juce::Graphics g (image);
    const float w = (float) LARGEUR;
    const float h = (float) HAUTEUR;

    juce::ColourGradient base (juce::Colour (0xFF120A24), 0.0f, 0.0f, juce::Colour (0xFF2C1144), w, h, false);
    base.addColour (0.5, juce::Colour (0xFF1C0D36));
    g.setGradientFill (base);
    g.fillAll();

    halo (g, { w * 0.70f, h * 0.62f }, 820.0f, juce::Colour (0xFF6A35C9).withAlpha (0.30f));
    halo (g, { w * 0.18f, h * 0.08f }, 620.0f, juce::Colour (0xFF4C2A9A).withAlpha (0.20f));
    halo (g, { w * 0.10f, h * 0.95f }, 560.0f, juce::Colour (0xFFB0309F).withAlpha (0.12f));

    const juce::Colour violet (0xFF8B5CF6);
    const juce::Colour fuchsia (0xFFD946EF);
    tracerCreux (g, creux (h * 0.20f, 70.0f, 360.0f, 110.0f), violet, 0.07f);
    tracerCreux (g, creux (h * 0.56f, 120.0f, 480.0f, 260.0f), fuchsia, 0.08f);
    tracerCreux (g, creux (h * 0.80f, 150.0f, 420.0f, 40.0f), violet, 0.13f);
    tracerCreux (g, creux (h * 0.90f, 110.0f, 300.0f, 190.0f), fuchsia, 0.10f);

    // Darker corners keep the eye in the middle.
    juce::ColourGradient coins (
        juce::Colours::transparentBlack, w * 0.5f, h * 0.5f, juce::Colour (0x70050210), 0.0f, 0.0f, true);
    coins.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (coins);
    g.fillAll();

    // The row of small dots, brightest in the middle.
    const float yPoints = h * 0.962f;
    for (float x = 22.0f; x < w - 10.0f; x += 28.0f)
    {
        const float milieu = std::abs (x / w - 0.5f) * 2.0f;
        g.setColour (juce::Colour (0xFFEDE7FF).withAlpha (0.10f + 0.22f * (1.0f - milieu * milieu)));
        g.fillEllipse (x - 2.2f, yPoints - 2.2f, 4.4f, 4.4f);
    }

    // Fine grain against banding in the dark gradients.
    juce::Random hasard (0x0DA2A);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < HAUTEUR; ++y)
    {
        for (int x = 0; x < LARGEUR; ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            const float bruit = (hasard.nextFloat() - 0.5f) * 0.018f;
            pixels.setPixelColour (
                x, y, p.withBrightness (juce::jlimit (0.0f, 1.0f, p.getBrightness() + bruit)));
        }
    }

    return image;
}

juce::MemoryBlock encoder (const juce::Image& image, float qualite)
{
    juce::MemoryBlock bloc;
    juce::MemoryOutputStream flux (bloc, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (qualite);
    jpeg.writeImageToStream (image, flux);
    flux.flush();
    return bloc;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <decor.jpg>\n", argv[0]);
        return 2;
    }

    const auto image = dessiner().convertedToFormat (juce::Image::RGB);

    // The highest quality that keeps the picture within its byte budget.
    constexpr size_t budget = 90000;
    float bas = 0.3f, haut = 1.0f;
    for (int i = 0; i < 12; ++i)
    {
        const float milieu = (bas + haut) / 2.0f;
        (encoder (image, milieu).getSize() <= budget ? bas : haut) = milieu;
    }

    const auto donnees = encoder (image, bas);
    const juce::File sortie (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! sortie.replaceWithData (donnees.getData(), donnees.getSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", sortie.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %d x %d, %zu bytes, quality %.3f\n",
                 sortie.getFullPathName().toRawUTF8(),
                 image.getWidth(),
                 image.getHeight(),
                 donnees.getSize(),
                 (double) bas);
    return 0;
}
