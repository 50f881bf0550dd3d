#pragma once

// The backdrop of a Velkora editor: a picture covering the window, with the soft
// shadows of the light panels laid over it, rendered once per pixel size.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace velkora::decor
{

struct Panneau
{
    juce::Rectangle<float> zone;
    float rayon = 0.0f;
};

class Fond
{
public:
    // The bytes must outlive the backdrop (embedded data).
    Fond (const void* donnees, std::size_t taille);

    // Replaces the panel list and drops the cached rendering.
    void changerPanneaux (std::vector<Panneau> nouveaux);
    const std::vector<Panneau>& lesPanneaux() const noexcept { return panneaux; }

    // Fills the area (0, 0, largeur, hauteur) of an editor of that size.
    void dessiner (juce::Graphics& g, int largeur, int hauteur);

    // The rendering kept for the last pixel size drawn; empty until then.
    const juce::Image& renduEnCache() const noexcept { return rendu; }

private:
    juce::Image rendre (int pw, int ph, float echelle);

    const void* donnees;
    std::size_t taille;
    juce::Image image;
    juce::Image rendu;
    std::vector<Panneau> panneaux;
};

} // namespace velkora::decor
