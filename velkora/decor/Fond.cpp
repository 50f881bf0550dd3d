/*
 * Paints a backdrop from a cached image: a picture scaled to cover the area, with the panels'
 * shadows baked in. dessiner() works out the size in physical pixels and calls rendre() when the
 * cache is empty or of another size; changerPanneaux() empties it, so the next draw rebuilds it.
 */
#include "Fond.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora::decor
{

Fond::Fond (const void* d, std::size_t t) : donnees (d), taille (t) {}

void Fond::changerPanneaux (std::vector<Panneau> nouveaux)
{
    panneaux = std::move (nouveaux);
    rendu = {};
}

void Fond::dessiner (juce::Graphics& g, int largeur, int hauteur)
{
    const float s = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const int pw = (int) std::lround ((float) largeur * s);
    const int ph = (int) std::lround ((float) hauteur * s);

    if (pw < 1 || ph < 1)
        return;

    if (! rendu.isValid() || rendu.getWidth() != pw || rendu.getHeight() != ph)
        rendu = rendre (pw, ph, s);

    const juce::Graphics::ScopedSaveState etat (g);
    g.setOpacity (1.0f);
    // The ratios undo the rounding too: 101 units at scale 1.25 give 126 pixels, drawn back by
    // 101/126 to fill exactly 101.
    g.drawImageTransformed (
        rendu, juce::AffineTransform::scale ((float) largeur / (float) pw, (float) hauteur / (float) ph));
}

juce::Image Fond::rendre (int pw, int ph, float s)
{
    // Opaque: the picture, or the fallback colour, covers every pixel, and an
    // opaque image is copied to the window without blending.
    juce::Image resultat (juce::Image::RGB, pw, ph, true);
    juce::Graphics g (resultat);

    // Decoded on the first rendering, then kept when the panels or the size change. The upper
    // bound protects the cast to int.
    if (! image.isValid() && donnees != nullptr && taille > 0 &&
        taille <= (std::size_t) std::numeric_limits<int>::max())
        image = juce::ImageCache::getFromMemory (donnees, (int) taille);

    if (image.isValid())
    {
        const float iw = (float) image.getWidth();
        const float ih = (float) image.getHeight();
        // The larger ratio leaves no gap and crops the rest evenly: 200 x 100 into 300 x 300 gives
        // 3, so 600 x 300 shifted left by 150.
        const float c = std::max ((float) pw / iw, (float) ph / ih);
        const auto placement = juce::AffineTransform::scale (c).translated (((float) pw - iw * c) / 2.0f,
                                                                            ((float) ph - ih * c) / 2.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, placement);
    }
    else
    {
        g.fillAll (juce::Colour (0xFF1A1A22));
    }

    // Must follow the picture, which is placed in pixels; panel zones and radii are in editor
    // units.
    g.addTransform (juce::AffineTransform::scale (s));

    // Only the shadows: the panels' surfaces are painted by the editor and the controls.
    const juce::DropShadow ombre (juce::Colours::black.withAlpha ((juce::uint8) 0x6B), 20, { 0, 6 });

    for (const auto& panneau : panneaux)
    {
        juce::Path forme;
        forme.addRoundedRectangle (panneau.zone, panneau.rayon);
        ombre.drawForPath (g, forme);
    }

    return resultat;
}

} // namespace velkora::decor
