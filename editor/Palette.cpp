#include "Palette.h"

#include "../compat/JuceCompat.h"

namespace ondara
{

namespace
{

juce::Colour c (juce::uint32 argb)
{
    return juce::Colour (argb);
}

} // namespace

const Palette CLAIR = {
    c (0xFFF4F3F8), // fond
    c (0xFFFFFFFF), // surface
    c (0xFFDDDBE6), // bordure
    c (0xFFFDFDFF), // panneau
    c (0xFFECEAF2), // fondEnfonce
    c (0xFFD0CDDC), // contour
    c (0xFFEEEDF4), // surbrillance
    c (0xFFEEEDF4), // survol
    c (0xFF17151F), // texte
    c (0xFF4B485E), // texteSecondaire
    c (0xFF6D6A80), // texteDiscret
    c (0xFF8E8BA0), // texteEfface
    c (0xFF9A5A08), // ambre
    c (0xFFE6E4EE), // piste
    c (0x2417151F), // grille
    c (0x3A17151F), // grilleForte
    c (0x1217151F), // grilleFine
    c (0x5517151F), // traitZone
    c (0x3817151F), // curseur
    c (0xFF8B5CF6), // violet
    c (0xFFD946EF), // fuchsia
    c (0xFF7C3AED), // violetFonce
    c (0xFFC026D3), // fuchsiaFonce
    c (0xFFFFFFFF), // texteSurAccent
    c (0x24FFFFFF), // refletAccent
    c (0xFF17151F), // poignee
    c (0xFFFDFDFF), // contourPoint
    c (0xFF17151F), // contourPointActif
    c (0xFF0B1220), // logoTexte
    c (0xFF7C3AED), // logoDebut
    c (0xFFC026D3), // logoFin
    c (0xFFD0CDDC), // coinClair
    c (0xFFA8A5BA), // coinFonce
};

const Palette SOMBRE = {
    c (0xFF0A0A0A), // fond
    c (0xFF141414), // surface
    c (0xFF262626), // bordure
    c (0xFF141414), // panneau
    c (0xFF0A0A0A), // fondEnfonce
    c (0xFF333333), // contour
    c (0xFF333333), // surbrillance
    c (0xFF262626), // survol
    c (0xFFE8E4DC), // texte
    c (0xFFC8C4BC), // texteSecondaire
    c (0x8CE8E4DC), // texteDiscret
    c (0x8CE8E4DC), // texteEfface
    c (0xFFF59E0B), // ambre
    c (0xFF262626), // piste
    c (0xFF262626), // grille
    c (0xFF515151), // grilleForte
    c (0x80262626), // grilleFine
    c (0x4CE8E4DC), // traitZone
    c (0x38E8E4DC), // curseur
    c (0xFFA78BFA), // violet
    c (0xFFE879F9), // fuchsia
    c (0xFF7C3AED), // violetFonce
    c (0xFFC026D3), // fuchsiaFonce
    c (0xFFFFFFFF), // texteSurAccent
    c (0x1FFFFFFF), // refletAccent
    c (0xFFE8E4DC), // poignee
    c (0xFF0A0A0A), // contourPoint
    c (0xFFFFFFFF), // contourPointActif
    c (0xFFFFFFFF), // logoTexte
    c (0xFFA78BFA), // logoDebut
    c (0xFFE879F9), // logoFin
    c (0xFFD3D3D3), // coinClair
    c (0xFF555555), // coinFonce
};

const Palette* paletteActuelle = &SOMBRE;

const Palette& paletteSurDecor()
{
    return paletteActuelle == &CLAIR ? SOMBRE : *paletteActuelle;
}

juce::Font police (float hauteur, bool gras)
{
    return juce::FontOptions (hauteur, gras ? juce::Font::bold : juce::Font::plain);
}

juce::Font mono (float hauteur)
{
    return juce::FontOptions (
        juce::Font::getDefaultMonospacedFontName(), "Regular", juce::jlimit (0.1f, 10000.0f, hauteur));
}

} // namespace ondara
