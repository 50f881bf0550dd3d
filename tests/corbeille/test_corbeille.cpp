// The freedesktop home trash and its fallback, on real files in a temporary home.

#include "engine/Utf8.h"
#include "tests/commun/MaisonEssai.h"
#include "velkora/corbeille/Corbeille.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velkora::corbeille
{
namespace
{

using ondara::utf8;

// Writes the text straight into the named file, creating its folder first. Errors are not
// reported, so a test that depends on the file must check that it exists. The stream closes on
// return, before the caller uses the file.
juce::File
creer (const juce::File& dossier, const juce::String& nom, const juce::String& contenu = "0 0;10000 10000")
{
    dossier.createDirectory();
    const juce::File f (dossier.getFullPathName() + "/" + nom);
    // Not replaceWithText: its temporary file's name is longer than the file's own.
    juce::FileOutputStream flux (f);
    // FileOutputStream opens an existing file at its end; going back to 0 and truncating makes the
    // new text replace the old one instead of following it.
    flux.setPosition (0);
    flux.truncate();
    // Plain UTF-8 without a byte order mark, so that the tests can compare contents exactly.
    flux.writeText (contenu, false, false, nullptr);
    return f;
}

// The fields of a ".trashinfo" entry, decoded.
struct Entree
{
    bool enTete = false;
    juce::String chemin;
    juce::Time date;
    // Tells a date that was read from the default Time, which is a valid date in itself.
    bool dateLue = false;
};

// A missing or empty file gives an Entree with every field at its default, as loadFileAsString()
// then returns an empty string and lignes[0] is empty when out of range.
Entree lireEntree (const juce::File& info)
{
    Entree e;
    juce::StringArray lignes;
    lignes.addLines (info.loadFileAsString());
    e.enTete = lignes[0] == "[Trash Info]";

    for (const auto& l : lignes)
    {
        if (l.startsWith ("Path="))
            e.chemin = juce::URL::removeEscapeChars (l.fromFirstOccurrenceOf ("=", false, false));

        if (l.startsWith ("DeletionDate="))
        {
            const auto d = l.fromFirstOccurrenceOf ("=", false, false);
            // YYYY-MM-DDThh:mm:ss, local time, nothing else.
            if (d.length() == 19 && d[4] == '-' && d[7] == '-' && d[10] == 'T' && d[13] == ':' &&
                d[16] == ':')
            {
                // juce::Time counts months from 0, hence the - 1: "03" becomes 2, March. The final
                // true reads the fields as local time.
                e.date = juce::Time (d.substring (0, 4).getIntValue(),
                                     d.substring (5, 7).getIntValue() - 1,
                                     d.substring (8, 10).getIntValue(),
                                     d.substring (11, 13).getIntValue(),
                                     d.substring (14, 16).getIntValue(),
                                     d.substring (17, 19).getIntValue(),
                                     0,
                                     true);
                e.dateLue = true;
            }
        }
    }

    return e;
}

// maison comes first because the other members are derived from it, and members are initialised in
// order of declaration. They are only paths: nothing is created until a test or the code under
// test does it.
class Corbeille : public ::testing::Test
{
protected:
    essai::MaisonEssai maison;
    const juce::File bibliotheque = maison.bibliotheque();
    const juce::File fichiers = maison.donnees().getChildFile ("Trash/files");
    const juce::File infos = maison.donnees().getChildFile ("Trash/info");
};

TEST_F (Corbeille, LaCorbeilleEstCreeeEtLEntreeDonneCheminEtDate)
{
    ASSERT_FALSE (maison.donnees().exists());
    const auto fichier = creer (bibliotheque, utf8 ("Été à 100% #2.ondaraforme"), "contenu");

    // The entry's date has whole seconds only: a file thrown away at 12:00:05.7 is dated 12:00:05,
    // earlier than the real time. The one-second margin absorbs that.
    const auto avant = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1.0);
    ASSERT_TRUE (mettreALaCorbeille (fichier));
    const auto apres = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0);

    EXPECT_FALSE (fichier.exists());
    const auto jete = fichiers.getChildFile (fichier.getFileName());
    EXPECT_EQ (jete.loadFileAsString(), "contenu");

    for (const auto& d : { maison.donnees().getChildFile ("Trash"), fichiers, infos })
    {
        struct stat s
        {
        };
        ASSERT_EQ (::stat (d.getFullPathName().toRawUTF8(), &s), 0);
        EXPECT_EQ (s.st_mode & 0777, 0700u) << d.getFullPathName();
    }

    const auto info = infos.getChildFile (fichier.getFileName() + ".trashinfo");
    const auto entree = lireEntree (info);
    EXPECT_TRUE (entree.enTete);
    EXPECT_EQ (entree.chemin, fichier.getFullPathName());
    // Checks the raw text as well, since the decoded path would also match if the space or the #
    // had been left unescaped. É is two bytes, C3 89, and the % itself becomes %25.
    EXPECT_TRUE (info.loadFileAsString().contains ("%C3%89t%C3%A9%20%C3%A0%20100%25%20%232.ondaraforme"))
        << info.loadFileAsString();
    ASSERT_TRUE (entree.dateLue) << info.loadFileAsString();
    EXPECT_GE (entree.date, avant);
    EXPECT_LE (entree.date, apres);
}

TEST_F (Corbeille, DeuxFichiersDuMemeNomPrennentDeuxNomsDistincts)
{
    // Two files of one name (from two folders, or one saved again after the first
    // was thrown away), and a file left in files/ without its entry.
    const auto premier = creer (bibliotheque, "Basse.ondaraforme", "premier");
    const auto second = creer (maison.racine.getChildFile ("ailleurs"), "Basse.ondaraforme", "second");
    // Takes the name "(2)" in files/ only, without an entry in info/. The first file gets the
    // plain name, so the second must skip "(2)" and end up as "(3)".
    creer (fichiers, "Basse (2).ondaraforme", "orphelin");

    ASSERT_TRUE (mettreALaCorbeille (premier));
    ASSERT_TRUE (mettreALaCorbeille (second));

    struct Attendu
    {
        const char* nom;
        const char* contenu;
        juce::File origine;
    };
    for (const auto& a : { Attendu{ "Basse.ondaraforme", "premier", premier },
                           Attendu{ "Basse (3).ondaraforme", "second", second } })
    {
        SCOPED_TRACE (a.nom);
        EXPECT_EQ (fichiers.getChildFile (a.nom).loadFileAsString(), a.contenu);
        EXPECT_EQ (lireEntree (infos.getChildFile (juce::String (a.nom) + ".trashinfo")).chemin,
                   a.origine.getFullPathName());
    }
    // The orphan must be neither overwritten nor given an entry by the search for a free name.
    EXPECT_EQ (fichiers.getChildFile ("Basse (2).ondaraforme").loadFileAsString(), "orphelin");
    EXPECT_FALSE (infos.getChildFile ("Basse (2).ondaraforme.trashinfo").exists());
}

TEST_F (Corbeille, UnNomTropLongPourSonEntreeEstRaccourciDansLaCorbeille)
{
    // 243 bytes of name and the extension: the longest name the library writes.
    const auto nom = juce::String::repeatedString (utf8 ("é"), 121) + "x.ondaraforme";
    // 121 times 2 bytes, plus 1 for the x, plus 12 for the extension, is 255. Adding the 10 bytes
    // of ".trashinfo" would make 265, over the usual limit of 255 for one file name.
    ASSERT_EQ (nom.getNumBytesAsUTF8(), 255u);
    const auto fichier = creer (bibliotheque, nom);
    ASSERT_TRUE (fichier.existsAsFile());

    ASSERT_TRUE (mettreALaCorbeille (fichier));
    const auto entrees = infos.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (entrees.size(), 1);
    EXPECT_LE (entrees[0].getFileName().getNumBytesAsUTF8(), 255u);
    EXPECT_EQ (lireEntree (entrees[0]).chemin, fichier.getFullPathName());
    // Removing ".trashinfo" must give the name in files/: both halves share the shortened name,
    // while Path keeps the full one.
    EXPECT_TRUE (fichiers.getChildFile (entrees[0].getFileNameWithoutExtension()).existsAsFile());
}

TEST (CheminEncode, GardeLesCaracteresNonReservesEtLaBarre)
{
    // The % must be escaped for decoding to be unambiguous, and the line feed because an entry is
    // read line by line.
    const struct
    {
        juce::String chemin;
        juce::String encode;
    } cas[] = {
        { "/a/B-c_d.e~f", "/a/B-c_d.e~f" },
        { "/mes formes/x", "/mes%20formes/x" },
        { utf8 ("/é%#?"), "/%C3%A9%25%23%3F" },
        { "/a\nb", "/a%0Ab" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (encoderChemin (c.chemin), c.encode) << c.chemin;
}

TEST_F (Corbeille, UneCorbeilleEnLectureSeuleLaisseLeFichierQuitterSonDossier)
{
    const auto fichier = creer (bibliotheque, "Basse.ondaraforme", "contenu");
    fichiers.createDirectory();
    infos.createDirectory();
    {
        // Declared before the mode change, so destroyed after it: the folder gets its old mode
        // back first, then the thread its powers. Both must be over before the checks below.
        const essai::SansPassePartout sansDroits;
        const essai::Droits lectureSeule (infos, 0555);
        ASSERT_TRUE (mettreALaCorbeille (fichier));
    }

    EXPECT_FALSE (fichier.exists());
    EXPECT_EQ (secours (fichier).getChildFile ("Basse.ondaraforme").loadFileAsString(), "contenu");
    // The failed attempt must leave nothing in either half of the trash.
    EXPECT_EQ (infos.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (fichiers.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A second one of the same name there gets a name of its own.
    const auto encore = creer (bibliotheque, "Basse.ondaraforme", "encore");
    {
        const essai::SansPassePartout sansDroits;
        const essai::Droits lectureSeule (infos, 0555);
        ASSERT_TRUE (mettreALaCorbeille (encore));
    }
    // The first file still holds the plain name in the fallback folder, so this one becomes "(2)".
    EXPECT_EQ (secours (fichier).getChildFile ("Basse (2).ondaraforme").loadFileAsString(), "encore");
}

TEST_F (Corbeille, UneCorbeilleSurUnAutreSystemeDeFichiersLaisseLeFichierQuitterSonDossier)
{
    // /dev/shm is a memory file system of its own on Linux.
    const juce::File memoire ("/dev/shm");
    struct stat a
    {
    }, b{};
    // Two different st_dev values prove that the folders are on separate file systems, which a
    // rename cannot cross. Otherwise the case cannot be set up, and the test is skipped.
    if (::stat ("/dev/shm", &a) != 0 || ::stat (maison.racine.getFullPathName().toRawUTF8(), &b) != 0 ||
        a.st_dev == b.st_dev || ! memoire.hasWriteAccess())
        GTEST_SKIP() << "no second file system to put the trash on";

    const auto ailleurs = memoire.getNonexistentChildFile ("ondara-essai-", "", false);
    // Only the trash moves: bibliotheque was worked out when the fixture was built and stays in
    // the temporary home. The fixture puts the variable back at the end.
    maison.varDonnees.regler (ailleurs.getFullPathName());

    const auto fichier = creer (bibliotheque, "Basse.ondaraforme", "contenu");
    const bool jete = mettreALaCorbeille (fichier);
    const auto entreesRestees =
        ailleurs.getChildFile ("Trash/info").getNumberOfChildFiles (juce::File::findFiles);
    // This folder lies outside the temporary home, so the fixture would not delete it. Results are
    // kept in locals and the folder is removed before any ASSERT can leave the test early.
    ailleurs.deleteRecursively();

    ASSERT_TRUE (jete);
    EXPECT_FALSE (fichier.exists());
    EXPECT_EQ (secours (fichier).getChildFile ("Basse.ondaraforme").loadFileAsString(), "contenu");
    EXPECT_EQ (entreesRestees, 0) << "no entry for a file that is not in the trash";
}

TEST_F (Corbeille, RienNeBougeQuandLeDossierDuFichierEstEnLectureSeuleOuLeFichierAbsent)
{
    const auto fichier = creer (bibliotheque, "Basse.ondaraforme", "contenu");
    {
        const essai::SansPassePartout sansDroits;
        // Moving a file out of a folder needs write access to that folder, so here even the
        // fallback has to fail.
        const essai::Droits lectureSeule (bibliotheque, 0555);
        EXPECT_FALSE (mettreALaCorbeille (fichier));
    }
    EXPECT_EQ (fichier.loadFileAsString(), "contenu");
    EXPECT_EQ (infos.getNumberOfChildFiles (juce::File::findFiles), 0) << "no entry without its file";

    // An absent file, an empty path and a folder must each be refused with false, and the folder
    // must still be there afterwards.
    EXPECT_FALSE (mettreALaCorbeille (bibliotheque.getChildFile ("Absente.ondaraforme")));
    EXPECT_FALSE (mettreALaCorbeille (juce::File()));
    EXPECT_FALSE (mettreALaCorbeille (bibliotheque)) << "folders are not thrown away";
    EXPECT_TRUE (bibliotheque.isDirectory());
}

} // namespace
} // namespace velkora::corbeille
