// Makes the two SVG path strings of the logo (assets/logo-icone.txt and
// assets/logo-mot.txt).
//
// Icon: nine bars 7 units wide at a pitch of 10.5, the first at x 4.5, all
// ending at y 86.5, in a box 100 units high; their heights trace a dip that
// recovers (full, shortest, then rising back to full).
// Wordmark: "Ondara" as outlines of a font file, baseline at y 0, capitals
// 750 units high, the ink of the "O" starting at x 73.
//
//   ondara_generer_logo <font file> <icon output> <wordmark output>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>

namespace
{

juce::String nombre (float v)
{
    const auto arrondi = std::round (v * 10.0f) / 10.0f;
    auto texte = juce::String (arrondi == 0.0f ? 0.0f : arrondi, 1);
    return texte.endsWith (".0") ? texte.dropLastCharacters (2) : texte;
}

juce::String versSvg (const juce::Path& chemin)
{
    juce::String s;
    auto point = [] (float x, float y) { return nombre (x) + " " + nombre (y); };

    for (juce::Path::Iterator i (chemin); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                s << "M" << point (i.x1, i.y1);
                break;
            case juce::Path::Iterator::lineTo:
                s << "L" << point (i.x1, i.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                s << "Q" << point (i.x1, i.y1) << " " << point (i.x2, i.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                s << "C" << point (i.x1, i.y1) << " " << point (i.x2, i.y2) << " " << point (i.x3, i.y3);
                break;
            case juce::Path::Iterator::closePath:
                s << "Z";
                break;
        }
    }

    return s;
}

juce::String icone()
{
    constexpr float bas = 86.5f, pleine = 73.0f, rayon = 3.5f, largeur = 7.0f;
    constexpr float minimum = 0.16f;
    juce::String s;

    for (int i = 0; i < 9; ++i)
    {
        // The first bar at full level, the second the lowest, then the way back up.
        float niveau = 1.0f;
        if (i >= 1)
            niveau = 1.0f - (1.0f - minimum) * std::pow (1.0f - (float) (i - 1) / 7.0f, 2.4f);

        const float x = 4.5f + 10.5f * (float) i;
        const float haut = bas - pleine * niveau;
        s << "M" << nombre (x) << " " << nombre (haut + rayon)                         //
          << "A3.5 3.5 0 0 1 " << nombre (x + largeur) << " " << nombre (haut + rayon) //
          << "V" << nombre (bas - rayon)                                               //
          << "A3.5 3.5 0 0 1 " << nombre (x) << " " << nombre (bas - rayon) << "Z";
    }

    return s;
}

juce::String motDepuis (const juce::File& fichierPolice)
{
    juce::MemoryBlock octets;
    if (! fichierPolice.loadFileAsData (octets))
        return {};

    auto typo = juce::Typeface::createSystemTypefaceFor (octets.getData(), octets.getSize());
    if (typo == nullptr)
        return {};

    const juce::Font police (typo);
    const auto grande = police.withHeight (1000.0f);

    juce::GlyphArrangement capitale;
    capitale.addLineOfText (grande, "H", 0.0f, 0.0f);
    juce::Path h;
    capitale.createPath (h);
    const float echelle = 750.0f / h.getBounds().getHeight();

    juce::GlyphArrangement lettres;
    lettres.addLineOfText (grande, "Ondara", 0.0f, 0.0f);

    juce::Path mot;
    lettres.createPath (mot);
    mot.applyTransform (juce::AffineTransform::scale (echelle));
    mot.applyTransform (juce::AffineTransform::translation (73.0f - mot.getBounds().getX(), 0.0f));
    return versSvg (mot);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s <font file> <icon.txt> <wordmark.txt>\n", argv[0]);
        return 2;
    }

    const auto ici = juce::File::getCurrentWorkingDirectory();
    const auto mot = motDepuis (ici.getChildFile (argv[1]));

    if (mot.isEmpty())
    {
        std::fprintf (stderr, "cannot read the font %s\n", argv[1]);
        return 1;
    }

    if (! ici.getChildFile (argv[2]).replaceWithText (icone() + "\n") ||
        ! ici.getChildFile (argv[3]).replaceWithText (mot + "\n"))
    {
        std::fprintf (stderr, "cannot write the outputs\n");
        return 1;
    }

    return 0;
}
