// Every refusal of the program: a message naming the fault, a non-zero exit,
// and nothing left behind (no output, no temporary file).

#include "Outils.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string_view>

namespace
{

// Each file's bytes, by name: a refusal must leave every input as it was.
std::map<juce::String, juce::MemoryBlock> octets (const essai::Dossier& dossier)
{
    std::map<juce::String, juce::MemoryBlock> contenu;

    for (const auto& f :
         dossier.chemin().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (! f.isSymbolicLink())
            f.loadFileAsData (contenu[f.getRelativePathFrom (dossier.chemin())]);

    return contenu;
}

// A WAV file whose header claims ten times the frames it holds, as a copy cut short leaves it.
void couperApresEnTete (const juce::File& fichier)
{
    juce::MemoryBlock donnees;
    ASSERT_TRUE (fichier.loadFileAsData (donnees));
    auto* octetsWav = static_cast<char*> (donnees.getData());
    const std::string_view texte (octetsWav, donnees.getSize());
    const auto position = texte.find ("data");
    ASSERT_NE (position, std::string_view::npos);
    uint32_t taille = 0;
    std::memcpy (&taille, octetsWav + position + 4, 4);
    taille = juce::ByteOrder::swapIfBigEndian (taille * 10);
    std::memcpy (octetsWav + position + 4, &taille, 4);
    ASSERT_TRUE (fichier.replaceWithData (donnees.getData(), donnees.getSize()));
}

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

    // The same files reached another way: a link to this folder, a chain of links.
    ASSERT_TRUE (dossier.chemin().createSymbolicLink (dossier / "ici", false));
    ASSERT_TRUE ((dossier / "entree.wav").createSymbolicLink (dossier / "lien1.wav", false));
    ASSERT_TRUE ((dossier / "lien1.wav").createSymbolicLink (dossier / "lien2.wav", false));
    ASSERT_TRUE ((dossier / "entree.wav").createSymbolicLink (dossier / "lien.png", false));
    ASSERT_TRUE (essai::ecrireSon (dossier / "kick.wav", court, 48000.0, 16));
    ASSERT_TRUE ((dossier / "image.png").createDirectory());
    ASSERT_TRUE ((dossier / "image.png/a.txt").replaceWithText ("a"));
    ASSERT_TRUE ((dossier / "vide.png").createDirectory());
    ASSERT_TRUE (essai::ecrireSon (dossier / "tronque.wav", court, 48000.0, 16));
    couperApresEnTete (dossier / "tronque.wav");

    const auto avant = dossier.contenu();
    const auto octetsAvant = octets (dossier);
    const auto e = essai::lancer (c.arguments, dossier.chemin());

    EXPECT_NE (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains (juce::String::fromUTF8 (c.indice)))
        << e.erreurs;
    EXPECT_EQ (dossier.contenu(), avant);
    EXPECT_TRUE (octets (dossier) == octetsAvant);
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
        // Caught first by its extension: a picture is only ever written as .png.
        Cas{ "imageEgaleEntree", { "entree.wav", "--image", "entree.wav" }, "en PNG" },
        Cas{ "imageParUnLien", { "entree.wav", "--image", "lien.png" }, "aussi un fichier d'entrée" },
        Cas{ "sortieParUnDossierLie", { "entree.wav", "-o", "ici/entree.wav" }, "aussi un fichier d'entrée" },
        Cas{ "entreeParDeuxLiens", { "lien2.wav", "-o", "entree.wav" }, "aussi un fichier d'entrée" },
        Cas{ "lateralParUnDossierLie",
             { "entree.wav", "-s", "ici/kick.wav", "-o", "kick.wav" },
             "aussi un fichier d'entrée" },
        Cas{ "lotDansUnDossierLie", { "entree.wav", "kick.wav", "-o", "ici" }, "aussi un fichier d'entrée" },
        Cas{ "imageDossier", { "entree.wav", "--image", "image.png" }, "est un dossier" },
        Cas{ "imageDossierVide", { "entree.wav", "--image", "vide.png" }, "est un dossier" },
        Cas{ "enTeteMenteur", { "tronque.wav" }, "plus de son que le fichier n'en contient" },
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

// The file size limit hit while the encoder writes its last frames, as the
// writer is closed: reported as a failure, and no output left in place.
// The file size limit hit in the last bytes of a file, as the writer closes it
// (an encoder's last frames, the picture's end): reported as a failure, and
// nothing left in place of the output.
TEST (RenduErreursEcriture, DernieresTramesPerdues)
{
    essai::Dossier dossier;
    juce::AudioBuffer<float> bruit (2, 200000);
    juce::Random alea (3);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bruit.getNumSamples(); ++i)
            bruit.setSample (c, i, 0.5f * (alea.nextFloat() - 0.5f));

    ASSERT_TRUE (essai::ecrireSon (dossier / "bruit.wav", bruit, 48000.0, 16));
    juce::AudioBuffer<float> court (2, 100);
    court.clear();
    ASSERT_TRUE (essai::ecrireSon (dossier / "court.wav", court, 48000.0, 16));

    // Each run first renders whole, to learn the size of the file that is then
    // cut one byte short (the picture of a short sound is far larger than it).
    const struct
    {
        const char* nom;
        std::vector<std::string> arguments;
        const char* mesure;
        const char* indice;
    } cas[] = {
        { "FLAC", { "bruit.wav", "-o", "X.flac", "quantite=0" }, "X.flac", "l'écriture a échoué" },
        { "Ogg", { "bruit.wav", "-o", "X.ogg", "quantite=0" }, "X.ogg", "l'écriture a échoué" },
        { "image",
          { "court.wav", "-o", "X.wav", "--image", "X.png" },
          "X.png",
          "impossible d'écrire l'image" },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto nommer = [&] (const char* prefixe)
        {
            auto a = c.arguments;
            for (auto& x : a)
                if (x.rfind ("X.", 0) == 0)
                    x = prefixe + x.substr (1);
            return a;
        };

        auto e = essai::lancer (nommer ("entier"), dossier.chemin());
        ASSERT_EQ (e.code, 0) << e.erreurs;
        const auto taille = (dossier / ("entier" + std::string (c.mesure).substr (1)).c_str()).getSize();

        // The signal would end the program instead of letting the write fail, as a full disk does.
        rlimit avant{};
        getrlimit (RLIMIT_FSIZE, &avant);
        rlimit limite = avant;
        limite.rlim_cur = (rlim_t) taille - 1;
        const auto avantCoupe = dossier.contenu();
        const auto gestionnaire = std::signal (SIGXFSZ, SIG_IGN);
        setrlimit (RLIMIT_FSIZE, &limite);
        e = essai::lancer (nommer ("coupe"), dossier.chemin());
        setrlimit (RLIMIT_FSIZE, &avant);
        std::signal (SIGXFSZ, gestionnaire);

        EXPECT_NE (e.code, 0);
        EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains (juce::String::fromUTF8 (c.indice)))
            << e.erreurs;
        EXPECT_EQ (dossier.contenu(), avantCoupe);
    }
}

} // namespace
