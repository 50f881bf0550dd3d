/*
 * Builds the parameter layout that OndaraProcessor passes to its value tree at construction, and
 * converts values to and from the text a host shows. Float parameters send typed text through
 * valeurDepuisTexte, then through their range, which snaps and clamps the result; the two band
 * edges use plageLog and are displayed by texteHz. Position matters throughout: the index given to
 * id picks the identifier, and the processor reads raw values back by that index to fill the
 * engine's settings.
 */
#include "Parametres.h"

#include "../shapes/FormePerso.h"
#include "Nombre.h"
#include "PluginProcessor.h"
#include "Utf8.h"
#include "Vitesses.h"

#include <cmath>
#include <cstring>

namespace ondara
{

namespace
{

// The array must hold at least nombre entries, since nothing else bounds the loop. An entry's
// position becomes the parameter's value, so reordering names changes what saved sessions mean.
juce::StringArray liste (const char* const* noms, int nombre)
{
    juce::StringArray resultat;

    for (int i = 0; i < nombre; ++i)
        resultat.add (utf8 (noms[i]));

    return resultat;
}

juce::ParameterID id (int indice)
{
    return { ID_PARAMETRES[indice], 1 };
}

// Text typed in a host is read by valeurDepuisTexte ("1,5 kHz", "-24 dB");
// text it refuses leaves the parameter as it is.
class Reel : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    float getValueForText (const juce::String& texte) const override
    {
        const auto v = valeurDepuisTexte (texte);
        // get() is in the parameter's own units, like the parsed number, so both need this
        // conversion. It also clamps: 500 typed into a 0 to 100 range gives 1.
        return convertTo0to1 (v ? *v : get());
    }
};

// The framework's words ("on", "off", "yes"...), or a number, on when not zero;
// any other text leaves the switch as it is.
class Bascule : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValueForText (const juce::String& texte) const override
    {
        const auto mot = texte.trim();

        for (const auto* oui : { "on", "yes", "true" })
            if (mot.equalsIgnoreCase (oui))
                return 1.0f;

        for (const auto* non : { "off", "no", "false" })
            if (mot.equalsIgnoreCase (non))
                return 0.0f;

        if (const auto v = lireNombre (texte))
            return *v != 0.0f ? 1.0f : 0.0f;

        return get() ? 1.0f : 0.0f;
    }
};

} // namespace

// Needs 0 < debut < fin, because the mapping divides by debut and by the logarithm of their ratio.
// Equal knob travel multiplies the frequency equally: from 20 to 10000, the midpoint is 20 *
// sqrt(500), about 447 Hz.
juce::NormalisableRange<float> plageLog (float debut, float fin)
{
    return { debut,
             fin,
             [] (float d, float f, float v) { return d * std::pow (f / d, v); },
             [] (float d, float f, float x)
             { return std::log (juce::jlimit (d, f, x) / d) / std::log (f / d); },
             [] (float d, float f, float x)
             {
                 const float arrondi = x < 1000.0f ? std::round (x) : std::round (x / 10.0f) * 10.0f;
                 // Clamped after rounding, so that rounding can't push a value past either end.
                 return juce::jlimit (d, f, arrondi);
             } };
}

juce::AudioParameterFloatAttributes reglages()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [] (float valeur, int) { return OndaraProcessor::texteHz (valeur); });
}

std::optional<float> valeurDepuisTexte (const juce::String& texte)
{
    // The typographic minus of printed tables counts as a minus sign.
    auto t = texte.trim()
                 .replaceCharacter (',', '.')
                 .replaceCharacter ((juce::juce_wchar) 0x2212, '-')
                 .toLowerCase();
    float facteur = 1.0f;

    // Without this, "1,5 kHz" typed back into a host would read as 1.5 Hz.
    for (const auto* unite : { "khz", "hz", "k", "%", "db" })
    {
        // "khz" must be tried before "hz": otherwise "1.5 khz" would lose only "hz", leaving "1.5
        // k" and a factor of 1.
        if (t.endsWith (unite))
        {
            t = t.dropLastCharacters ((int) std::strlen (unite)).trimEnd();
            facteur = (unite[0] == 'k') ? 1000.0f : 1.0f;
            break;
        }
    }

    // Through the bounded reader: JUCE's own overflows on long exponents.
    const auto v = lireNombre (t);

    // The product is tested, not just the number, because multiplying by 1000 can turn a large
    // finite value into infinity.
    if (! v || ! std::isfinite (*v * facteur))
        return std::nullopt;

    return *v * facteur;
}

juce::AudioProcessorValueTreeState::ParameterLayout creerParametres()
{
    using Flottant = Reel;
    using Choix = juce::AudioParameterChoice;
    using Attributs = juce::AudioParameterFloatAttributes;

    const char* const modes[] = { "Tempo", "Sidechain" };
    const char* const ecoutes[] = { "Kick (le grave)", "Autre instrument (tout le son)" };

    juce::AudioProcessorValueTreeState::ParameterLayout couches;
    couches.add (std::make_unique<Flottant> (id (0),
                                             utf8 ("Quantité"),
                                             juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                             100.0f,
                                             Attributs().withLabel ("%")));
    couches.add (std::make_unique<Choix> (id (1), "Forme", liste (NOMS_FORMES, 7), 0));
    // Default index 2 is "1/4", one dip per quarter note. The count must match NOMS_VITESSES.
    couches.add (std::make_unique<Choix> (id (2), "Vitesse", liste (NOMS_VITESSES, 5), 2));
    couches.add (std::make_unique<Bascule> (id (3), "Ternaire", false));
    couches.add (std::make_unique<Choix> (id (4), utf8 ("Déclenchement"), liste (modes, 2), 0));
    couches.add (std::make_unique<Flottant> (id (5),
                                             utf8 ("Seuil du déclencheur"),
                                             juce::NormalisableRange<float> (-60.0f, 0.0f, 1.0f),
                                             -24.0f,
                                             Attributs().withLabel ("dB")));
    couches.add (std::make_unique<Choix> (id (6), utf8 ("Déclenché par"), liste (ecoutes, 2), 0));
    couches.add (std::make_unique<Bascule> (id (7), "Une bande seulement", false));
    // The two edge ranges overlap between 40 Hz and 10 kHz, so the parameters alone don't keep the
    // start below the end.
    couches.add (std::make_unique<Flottant> (
        id (8), utf8 ("Bande : début"), plageLog (20.0f, 10000.0f), 20.0f, reglages()));
    couches.add (
        std::make_unique<Flottant> (id (9), "Bande : fin", plageLog (40.0f, 20000.0f), 150.0f, reglages()));
    return couches;
}

} // namespace ondara
