#pragma once

// The editor's two colour palettes and its two font functions.

#include <juce_graphics/juce_graphics.h>

namespace ondara
{

struct Palette
{
    juce::Colour fond;
    juce::Colour surface;
    juce::Colour bordure;
    juce::Colour panneau;
    juce::Colour fondEnfonce;
    juce::Colour contour;
    juce::Colour surbrillance;
    juce::Colour survol;
    juce::Colour texte;
    juce::Colour texteSecondaire;
    juce::Colour texteDiscret;
    juce::Colour texteEfface;
    juce::Colour ambre;
    juce::Colour piste;
    juce::Colour grille;
    juce::Colour grilleForte;
    juce::Colour grilleFine;
    juce::Colour traitZone;
    juce::Colour curseur;
    juce::Colour violet;
    juce::Colour fuchsia;
    juce::Colour violetFonce;
    juce::Colour fuchsiaFonce;
    juce::Colour texteSurAccent;
    juce::Colour refletAccent;
    juce::Colour poignee;
    juce::Colour contourPoint;
    juce::Colour contourPointActif;
    juce::Colour logoTexte;
    juce::Colour logoDebut;
    juce::Colour logoFin;
    juce::Colour coinClair;
    juce::Colour coinFonce;
};

extern const Palette CLAIR;
extern const Palette SOMBRE;

// The palette in force for every editor of the process; the editors set it to CLAIR.
extern const Palette* paletteActuelle;

// For what is drawn straight onto the dark backdrop picture.
const Palette& paletteSurDecor();

// Default sans-serif typeface at that height.
juce::Font police (float hauteur, bool gras);

// Default monospaced typeface, regular style.
juce::Font mono (float hauteur);

} // namespace ondara
