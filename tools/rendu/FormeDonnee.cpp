#include "FormeDonnee.h"

namespace ondara::rendu
{

juce::Result lireFormeDonnee (const juce::String& argument, FormePerso& forme)
{
    const auto fichier = juce::File::getCurrentWorkingDirectory().getChildFile (argument);

    if (fichier.existsAsFile())
    {
        if (FormePerso::depuisTexte (fichier.loadFileAsString().toStdString(), forme))
            return juce::Result::ok();

        return juce::Result::fail (
            "--forme " + argument +
            juce::String::fromUTF8 (
                " : ce fichier ne contient pas une forme lisible (une ligne de triplets "
                "« x y arrondi » séparés par « ; », par exemple 0 0 0;5000 0 0;10000 10000 0)."));
    }

    if (FormePerso::depuisTexte (argument.toStdString(), forme))
        return juce::Result::ok();

    return juce::Result::fail (
        "--forme " + argument +
        juce::String::fromUTF8 (
            " : ni un fichier de forme, ni un texte de forme. Donnez le chemin d'un fichier "
            ".ondaraforme ou un texte comme 0 0 0;5000 0 0;10000 10000 0."));
}

} // namespace ondara::rendu
