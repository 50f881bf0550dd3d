// --forme: a shape of the "Mes formes" library (found under XDG_DATA_HOME, here
// inside the scratch folder), a shape file, or the shape's text all give the
// same render, and that render is the user shape's, not the default one.

#include "Outils.h"

#include "tools/rendu/Demo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

constexpr const char* PORTE = "0 0 0;5000 0 0;5000 10000 0;10000 10000 0";

TEST (RenduFormes, BibliothequeFichierEtTexte)
{
    essai::Dossier dossier;
    ASSERT_TRUE (essai::ecrireSon (dossier / "nappe.wav", ondara::rendu::musiqueDemo(), 48000.0, 24));

    const auto formes = dossier.chemin().getChildFile (".local/share/VELKORA/Ondara/Formes");
    ASSERT_TRUE (formes.createDirectory().wasOk());
    ASSERT_TRUE (formes.getChildFile ("Porte nette.ondaraforme").replaceWithText (PORTE));
    ASSERT_TRUE ((dossier / "porte.ondaraforme").replaceWithText (PORTE));

    struct Cas
    {
        std::string forme;
        const char* sortie;
    };

    for (const auto& c : { Cas{ "Porte nette", "bibliotheque.wav" },
                           Cas{ "porte NETTE", "casse.wav" },
                           Cas{ "porte.ondaraforme", "fichier.wav" },
                           Cas{ PORTE, "texte.wav" } })
    {
        const auto e = essai::lancer ({ "nappe.wav", "--forme", c.forme, "-o", c.sortie }, dossier.chemin());
        ASSERT_EQ (e.code, 0) << c.forme << " : " << e.erreurs;
    }

    // Without --forme: the default "Classique".
    ASSERT_EQ (essai::lancer ({ "nappe.wav", "-o", "classique.wav" }, dossier.chemin()).code, 0);

    const auto reference = essai::lireSon (dossier / "texte.wav");
    for (const auto* nom : { "bibliotheque.wav", "casse.wav", "fichier.wav" })
    {
        const auto autre = essai::lireSon (dossier / nom);
        ASSERT_EQ (autre.echantillons.getNumSamples(), reference.echantillons.getNumSamples());
        EXPECT_EQ (std::memcmp (autre.echantillons.getReadPointer (0),
                                reference.echantillons.getReadPointer (0),
                                sizeof (float) * (size_t) reference.echantillons.getNumSamples()),
                   0)
            << nom;
    }

    const auto classique = essai::lireSon (dossier / "classique.wav");
    float ecart = 0.0f;
    for (int i = 0; i < reference.echantillons.getNumSamples(); ++i)
        ecart = std::max (
            ecart,
            std::abs (classique.echantillons.getSample (0, i) - reference.echantillons.getSample (0, i)));
    EXPECT_GT (ecart, 0.05f);

    // An unknown name lists what the library holds.
    const auto e = essai::lancer ({ "nappe.wav", "--forme", "Ronde" }, dossier.chemin());
    EXPECT_NE (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains ("Porte nette")) << e.erreurs;
}

} // namespace
