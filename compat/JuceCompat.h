#pragma once

// What our code uses from newer JUCE versions and the system's JUCE 7.0.5 lacks,
// provided here under the newer names so the rest of the code reads the same on
// both. Nothing in this file is compiled when JUCE provides it.

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8

namespace juce
{

// Font description, converted to a juce::Font where one is expected.
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float h) : hauteur (h) {}
    FontOptions (float h, int drapeauxStyle) : hauteur (h), drapeaux (drapeauxStyle) {}
    FontOptions (const String& nomPolice, float h, int drapeauxStyle)
        : nom (nomPolice), hauteur (h), drapeaux (drapeauxStyle)
    {
    }
    FontOptions (const String& nomPolice, const String& nomStyle, float h)
        : nom (nomPolice), style (nomStyle), hauteur (h)
    {
    }

    [[nodiscard]] FontOptions withName (const String& x) const { return avec (&FontOptions::nom, x); }
    [[nodiscard]] FontOptions withStyle (const String& x) const { return avec (&FontOptions::style, x); }
    [[nodiscard]] FontOptions withHeight (float x) const { return avec (&FontOptions::hauteur, x); }
    [[nodiscard]] FontOptions withStyleFlags (int x) const { return avec (&FontOptions::drapeaux, x); }

    String getName() const { return nom; }
    String getStyle() const { return style; }
    float getHeight() const { return hauteur; }
    int getStyleFlags() const { return drapeaux; }

    operator Font() const
    {
        const auto police = nom.isEmpty() ? Font::getDefaultSansSerifFontName() : nom;

        if (style.isNotEmpty())
            return Font (police, style, hauteur);

        return Font (police, hauteur, drapeaux);
    }

private:
    template <typename Membre, typename Valeur>
    FontOptions avec (Membre membre, Valeur valeur) const
    {
        auto copie = *this;
        copie.*membre = valeur;
        return copie;
    }

    String nom;
    String style;
    float hauteur = 14.0f;
    int drapeaux = Font::plain;
};

} // namespace juce

#endif
