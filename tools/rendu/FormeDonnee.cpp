/*
 * Turns the --forme argument into a shape by trying three readings in order: a file path, a name
 * in the library, then the shape's text itself. The first that applies wins, so an existing file
 * hides a library shape of the same name.
 */
#include "FormeDonnee.h"

#include "../../engine/Utf8.h"
#include "shapes/Bibliotheque.h"

namespace ondara::rendu
{

namespace
{

// The library's shape of that name, the case ignored; a file with no path if none.
juce::File formeDeLaBibliotheque (const juce::String& nom)
{
    // The cleaned name is tried directly; the scan below compares the argument as typed, ignoring
    // case.
    const auto exact = fichierForme (dossierFormes(), nettoyerNomForme (nom));

    if (exact.existsAsFile())
        return exact;

    for (const auto& f : listerFormes (dossierFormes()))
        if (nomForme (f).equalsIgnoreCase (nom))
            return f;

    return {};
}

} // namespace

juce::Result lireFormeDonnee (const juce::String& argument, FormePerso& forme)
{
    // getChildFile returns an absolute path unchanged, so both relative and absolute arguments
    // work.
    const auto chemin = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    const auto fichier = chemin.existsAsFile() ? chemin : formeDeLaBibliotheque (argument);

    // Once a file is found, failing to read it is final: the argument is not retried as text.
    if (fichier != juce::File())
    {
        if (lireFichierForme (fichier, forme))
            return juce::Result::ok();

        return juce::Result::fail (
            "--forme " + argument + " : " + fichier.getFullPathName() +
            utf8 (" ne contient pas une forme lisible (une ligne de triplets "
                  "« x y arrondi » séparés par « ; », par exemple 0 0 0;5000 0 0;10000 "
                  "10000 0)."));
    }

    if (FormePerso::depuisTexte (argument.toStdString(), forme))
        return juce::Result::ok();

    juce::StringArray noms;
    for (const auto& f : listerFormes (dossierFormes()))
        noms.add (nomForme (f));

    return juce::Result::fail (
        "--forme " + argument +
        utf8 (" : ni une forme de « Mes formes », ni un fichier, ni un texte de forme. ") +
        (noms.isEmpty() ? utf8 ("« Mes formes » est vide (") + dossierFormes().getFullPathName() + ")"
                        : utf8 ("Formes enregistrées : ") + noms.joinIntoString (", ")) +
        utf8 (". Donnez aussi le chemin d'un fichier .ondaraforme ou un texte comme 0 0 0;5000 0 0;10000 "
              "10000 0."));
}

} // namespace ondara::rendu
