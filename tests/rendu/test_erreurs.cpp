// Every refusal of the program: a message naming the fault, a non-zero exit,
// and nothing left behind (no output, no temporary file).

#include "Outils.h"

#include <gtest/gtest.h>

namespace
{

struct Cas
{
    const char* nom;
    std::vector<std::string> arguments;
    const char* indice;
};

class RenduErreurs : public ::testing::TestWithParam<Cas>
{
};

TEST_P (RenduErreurs, MessageCodeEtRienDEcrit)
{
    const auto& c = GetParam();
    essai::Dossier dossier;

    juce::AudioBuffer<float> court (2, 4800);
    court.clear();
    court.setSample (0, 100, 0.5f);
    ASSERT_TRUE (essai::ecrireSon (dossier / "entree.wav", court, 48000.0, 24));
    ASSERT_TRUE (essai::ecrireSon (dossier / "kick44.wav", court, 44100.0, 16));
    juce::AudioBuffer<float> trois (3, 4800);
    trois.clear();
    ASSERT_TRUE (essai::ecrireSon (dossier / "trois.wav", trois, 48000.0, 16));
    ASSERT_TRUE ((dossier / "bruit.wav").replaceWithText ("ceci n'est pas du son"));
    ASSERT_TRUE ((dossier / "notes.txt").replaceWithText ("du texte"));

    const auto avant = dossier.contenu();
    const auto e = essai::lancer (c.arguments, dossier.chemin());

    EXPECT_NE (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains (juce::String::fromUTF8 (c.indice)))
        << e.erreurs;
    EXPECT_EQ (dossier.contenu(), avant);
}

INSTANTIATE_TEST_SUITE_P (
    Cas,
    RenduErreurs,
    ::testing::Values (
        Cas{ "identifiant", { "entree.wav", "volume=3" }, "Les dix réglages : quantite, forme," },
        Cas{ "horsPlage", { "entree.wav", "quantite=150" }, "de 0 à 100 %" },
        Cas{ "pasUnChoix", { "entree.wav", "forme=Carre" }, "Choix possibles : Classique, Court" },
        Cas{ "illisible", { "bruit.wav" }, "format inconnu ou fichier illisible" },
        Cas{ "formatInconnu", { "notes.txt" }, "format inconnu ou fichier illisible" },
        Cas{ "introuvable", { "absent.wav" }, "introuvable" },
        Cas{ "troisCanaux", { "trois.wav" }, "3 canaux" },
        Cas{ "lateralTrois", { "entree.wav", "-s", "trois.wav" }, "3 canaux" },
        Cas{ "lateralFrequence", { "entree.wav", "-s", "kick44.wav" }, "à la même fréquence" },
        Cas{ "sortieEgaleEntree", { "entree.wav", "-o", "entree.wav" }, "aussi un fichier d'entrée" },
        Cas{ "imageEgaleEntree", { "entree.wav", "--image", "entree.wav" }, "aussi un fichier d'entrée" },
        Cas{ "dossierImpossible",
             { "entree.wav", "-o", "notes.txt/rendus/sortie.wav" },
             "impossible de créer" },
        Cas{
            "plusieursVersFichier", { "entree.wav", "kick44.wav", "-o", "notes.txt" }, "désigne un dossier" },
        Cas{ "sortieMp3", { "entree.wav", "-o", "sortie.mp3" }, "écrit les fichiers WAV, AIFF, FLAC" },
        Cas{ "tempo", { "entree.wav", "-t", "vite" }, "entre 21 et 399" },
        Cas{ "debut", { "entree.wav", "--debut", "-4" }, "0 ou plus" },
        Cas{ "forme", { "entree.wav", "--forme", "ronde" }, "ni une forme de « Mes formes »" },
        Cas{ "option", { "entree.wav", "--vitesse", "2" }, "option inconnue" },
        Cas{ "valeurManquante", { "entree.wav", "-o" }, "attend une valeur" },
        Cas{ "reglageSansFichier", { "quantite=50" }, "donnez au moins un fichier" }),
    [] (const auto& cas) { return std::string (cas.param.nom); });

// A batch stops at the first unreadable file, before writing anything.
TEST (RenduErreursLot, UnFichierIllisibleArreteToutAvantDEcrire)
{
    essai::Dossier dossier;
    juce::AudioBuffer<float> court (1, 4800);
    court.clear();
    ASSERT_TRUE (essai::ecrireSon (dossier / "a.wav", court, 48000.0, 16));
    ASSERT_TRUE ((dossier / "b.wav").replaceWithText ("pas du son"));

    const auto e = essai::lancer ({ "a.wav", "b.wav", "-o", "rendus" }, dossier.chemin());
    EXPECT_NE (e.code, 0);
    EXPECT_TRUE (juce::String (e.erreurs).contains ("b.wav"));
    EXPECT_FALSE ((dossier / "rendus").exists());
    EXPECT_FALSE ((dossier / "a-ondara.wav").exists());
}

} // namespace
