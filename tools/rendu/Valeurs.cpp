/*
 * Turns textual settings into normalised parameter values, and the current values back into a
 * readable summary. appliquerReglage splits the argument, lets lireReglage check the value
 * according to the parameter's type, and sets the parameter only when that succeeded. A refused
 * setting therefore changes nothing and comes back as a message naming what is accepted.
 */
#include "Valeurs.h"

#include "../../engine/Utf8.h"
#include "engine/Parametres.h"

#include <cmath>

namespace ondara::rendu
{

namespace
{

juce::String listeIdentifiants()
{
    juce::StringArray ids;

    for (const auto* id : ID_PARAMETRES)
        ids.add (id);

    return ids.joinIntoString (", ");
}

juce::String guillemets (const juce::String& t)
{
    return utf8 ("« ") + t + utf8 (" »");
}

// A choice is given by its whole text or by its first word ("Autre"), in any case.
juce::String choixDonne (const juce::AudioParameterChoice& choix, const juce::String& texte)
{
    // The first match in list order wins. The choice's own full text is returned, not what was
    // typed, and an empty string means no match.
    for (const auto& c : choix.choices)
        if (c.equalsIgnoreCase (texte) ||
            c.upToFirstOccurrenceOf (" ", false, false).equalsIgnoreCase (texte))
            return c;

    return {};
}

juce::Result
refusChoix (const juce::String& identifiant, const juce::String& texte, const juce::StringArray& choix)
{
    return juce::Result::fail (identifiant + "=" + texte + utf8 (" : valeur inconnue. Choix possibles : ") +
                               choix.joinIntoString (", ") + ".");
}

// The range as the host shows its ends: "0 à 100 %", "20 Hz à 10,0 kHz".
juce::String texteBornes (const juce::RangedAudioParameter& p)
{
    // The unit is written once, after the upper end. A parameter without a label gets none added,
    // since its text may already carry it.
    const auto unite = p.getLabel().isEmpty() ? juce::String() : " " + p.getLabel();
    return p.getText (0.0f, 0) + utf8 (" à ") + p.getText (1.0f, 0) + unite;
}

} // namespace

bool estReglage (const juce::String& argument)
{
    // Only the form is tested, not whether the parameter exists: "mode=Tempo" passes, while "=80"
    // has no name and "./mix=1.wav" has characters outside a to z, so both count as files.
    const auto id = argument.upToFirstOccurrenceOf ("=", false, false);
    return argument.contains ("=") && id.isNotEmpty() && id.containsOnly ("abcdefghijklmnopqrstuvwxyz");
}

// Choices and on/off parameters are matched as words before the numeric path is tried. `normalise`
// is written only on success, so callers must test the result before using it.
juce::Result lireReglage (juce::AudioProcessorValueTreeState& arbre,
                          const juce::String& identifiant,
                          const juce::String& texte,
                          float& normalise)
{
    auto* parametre = arbre.getParameter (identifiant);

    if (parametre == nullptr)
        return juce::Result::fail (utf8 ("identifiant inconnu ") + guillemets (identifiant) +
                                   utf8 (". Les dix réglages : ") + listeIdentifiants() + ".");

    const auto valeur = texte.trim();

    if (auto* choix = dynamic_cast<juce::AudioParameterChoice*> (parametre))
    {
        const auto c = choixDonne (*choix, valeur);

        if (c.isEmpty())
            return refusChoix (identifiant, texte, choix->choices);

        normalise = parametre->getValueForText (c);
        return juce::Result::ok();
    }

    if (dynamic_cast<juce::AudioParameterBool*> (parametre) != nullptr)
    {
        // The host's own words for the two states, and French ones.
        const auto oui = parametre->getText (1.0f, 0), non = parametre->getText (0.0f, 0);

        if (valeur.equalsIgnoreCase ("oui") || valeur.equalsIgnoreCase (oui))
            normalise = parametre->getValueForText (oui);
        else if (valeur.equalsIgnoreCase ("non") || valeur.equalsIgnoreCase (non))
            normalise = parametre->getValueForText (non);
        else
            return refusChoix (identifiant, texte, { "oui", "non" });

        return juce::Result::ok();
    }

    // getValueForText returns a plain float and cannot report bad text, so the number is parsed
    // here first to decide whether to refuse it.
    const auto nombre = valeurDepuisTexte (valeur);
    const auto plage = parametre->getNormalisableRange();

    // NaN has to be stopped here: it compares false with both ends and would pass the range test
    // below.
    if (! nombre.has_value() || ! std::isfinite (*nombre))
        return juce::Result::fail (identifiant + "=" + texte +
                                   utf8 (" : ce n'est pas un nombre. Donnez une valeur de ") +
                                   texteBornes (*parametre) + ", par exemple " + identifiant + "=" +
                                   parametre->getText (parametre->getDefaultValue(), 0) + ".");

    // The bounds are in the parameter's own units, not normalised, and both ends are accepted:
    // with a range of 0 to 100, 100 passes and 100.5 is refused.
    if (*nombre < plage.start || *nombre > plage.end)
        return juce::Result::fail (identifiant + "=" + texte +
                                   utf8 (" : hors de la plage. Donnez une valeur de ") +
                                   texteBornes (*parametre) + ".");

    normalise = parametre->getValueForText (valeur);
    return juce::Result::ok();
}

juce::Result appliquerReglage (juce::AudioProcessorValueTreeState& arbre, const juce::String& argument)
{
    // Without this test the whole argument would be taken as the identifier and reported as an
    // unknown one.
    if (! argument.contains ("="))
        return juce::Result::fail (
            guillemets (argument) +
            utf8 (" : un réglage s'écrit identifiant=valeur, par exemple quantite=80."));

    // Both halves are cut at the first "=", so "forme=a=b" gives the identifier "forme" and the
    // value "a=b".
    const auto id = argument.upToFirstOccurrenceOf ("=", false, false);
    float normalise = 0.0f;
    const auto r = lireReglage (arbre, id, argument.fromFirstOccurrenceOf ("=", false, false), normalise);

    // Success proves that the identifier exists, so the pointer needs no test here.
    if (r.wasOk())
        arbre.getParameter (id)->setValueNotifyingHost (normalise);

    return r;
}

// Settings that have no effect in the current state are left out, such as the threshold outside
// sidechain mode. The identifiers used here must exist in the tree, as the lookups are not tested
// for null.
juce::String resumerReglages (juce::AudioProcessorValueTreeState& arbre)
{
    juce::StringArray morceaux;
    const auto texte = [&arbre] (const char* id)
    {
        auto* p = arbre.getParameter (id);
        const auto unite = p->getLabel().isEmpty() ? juce::String() : " " + p->getLabel();
        return p->getCurrentValueAsText() + unite;
    };
    // getValue is normalised from 0 to 1, so anything above one half counts as on; for "mode" that
    // means sidechain.
    const auto actif = [&arbre] (const char* id) { return arbre.getParameter (id)->getValue() > 0.5f; };

    const bool sidechain = actif ("mode");
    morceaux.add (texte ("mode"));

    if (sidechain)
        morceaux.add (utf8 ("déclenché par ") + texte ("ecoute") + ", seuil " + texte ("seuil"));
    else
        morceaux.add (texte ("vitesse") + (actif ("ternaire") ? " ternaire" : ""));

    morceaux.add ("forme " + texte ("forme"));
    morceaux.add (utf8 ("quantité ") + texte ("quantite"));

    if (actif ("bande"))
        morceaux.add ("bande " + texte ("bas") + utf8 (" – ") + texte ("haut"));
    else
        morceaux.add ("tout le son");

    return morceaux.joinIntoString (utf8 (" · "));
}

} // namespace ondara::rendu
