// The shape library's files: folder rule, listing, reading files written by
// anyone, name cleaning and saving, on real files in a temporary home.

#include "engine/Utf8.h"
#include "shapes/Bibliotheque.h"
#include "tests/commun/MaisonEssai.h"
#include "velkora/xdg/Xdg.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ondara
{
namespace
{

// Four records separated by semicolons, each with three numbers separated by spaces. The reading
// test expects this text to give the same shape as FormePerso::depuisForme (5), so changing it
// means changing that expectation too.
const std::string TEXTE_PORTE = "0 0 0;5000 0 0;5000 10000 0;10000 10000 0";

using ondara::utf8;

// Returns void because the ASSERT macros need it. A failed assertion here leaves only this helper,
// and the calling test carries on with the failure recorded.
void ecrireOctets (const juce::File& f, const std::string& octets)
{
    // Lets a test write straight into a library or sub-folder that does not exist yet.
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.replaceWithData (octets.data(), octets.size()));
}

// The result of the load is not checked: a file that cannot be read comes back as an empty string,
// so the comparison made by the caller fails.
std::string lireOctets (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString().toStdString();
}

// Works for ASCII only, where the high byte of each 16-bit unit is zero: '0' becomes 00 30 in
// big-endian order and 30 00 in little-endian order.
std::string utf16 (const std::string& ascii, bool grandBoutiste)
{
    // The explicit length keeps exactly the two bytes of the mark.
    std::string r = grandBoutiste ? std::string ("\xFE\xFF", 2) : std::string ("\xFF\xFE", 2);
    for (char c : ascii)
    {
        if (grandBoutiste)
            r += '\0';
        r += c;
        if (! grandBoutiste)
            r += '\0';
    }
    return r;
}

// Keeps the order of the files, so comparing the result checks the sorting as well as the
// contents.
juce::StringArray noms (const juce::Array<juce::File>& fichiers)
{
    juce::StringArray r;
    for (const auto& f : fichiers)
        r.add (nomForme (f));
    return r;
}

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class Bibliotheque : public ::testing::Test
{
protected:
    essai::MaisonEssai maison;
    // Must stay declared after maison: members are initialised in declaration order and this path
    // is computed from it.
    const juce::File dossier = maison.bibliotheque();
};

TEST_F (Bibliotheque, LeDossierSuitXdgDataHomeSinonLeDossierPersonnel)
{
    struct Cas
    {
        const char* valeur; // nullptr: variable unset
        bool absolue;
    };
    // Only an absolute path counts. In the first row the text is just a label, the real value
    // being built from maison.donnees(); the other three rows must all fall back to .local/share
    // under the home folder.
    const Cas cas[] = {
        { "absolue", true }, { nullptr, false }, { "", false }, { "relatif/donnees", false }
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.valeur == nullptr ? "unset" : c.valeur);
        if (c.valeur == nullptr)
            maison.varDonnees.effacer();
        else if (c.absolue)
            maison.varDonnees.regler (maison.donnees().getFullPathName());
        else
            maison.varDonnees.regler (c.valeur);

        const auto base = c.absolue ? maison.donnees() : maison.maison().getChildFile (".local/share");
        EXPECT_EQ (dossierFormes().getFullPathName(), base.getFullPathName() + "/VELKORA/Ondara/Formes");
        EXPECT_FALSE (dossierFormes().exists()) << "reading the folder must not create it";
    }
}

// HOME set but empty (or relative): the account's home folder, never the root of the disk.
TEST_F (Bibliotheque, UnHomeVideRenvoieAuDossierDuCompte)
{
    const auto* compte = ::getpwuid (::getuid());
    ASSERT_NE (compte, nullptr);
    // The path is copied into a juce::File at once, since getpwuid returns static storage that a
    // later call may overwrite.
    const auto attendu = juce::File (juce::String::fromUTF8 (compte->pw_dir)).getChildFile (".local/share");
    // With this variable unset the result depends on HOME, which the loop then varies.
    maison.varDonnees.effacer();

    for (const char* valeur : { "", "relatif" })
    {
        SCOPED_TRACE (valeur);
        maison.varMaison.regler (valeur);
        EXPECT_EQ (velkora::xdg::dossierDonnees(), attendu);
        EXPECT_EQ (dossierFormes(), attendu.getChildFile ("VELKORA/Ondara/Formes"));
    }
}

TEST_F (Bibliotheque, LaListeNeGardeQueLesFormesDuDossierEnOrdreNaturel)
{
    EXPECT_TRUE (listerFormes (dossier).isEmpty()) << "no folder";
    dossier.createDirectory();
    EXPECT_TRUE (listerFormes (dossier).isEmpty()) << "empty folder";

    // Compared letter by letter without regard to case, 10 would come between 1 and 2. The
    // expected order needs both digits read as numbers and case ignored.
    for (const char* nom : { "ma forme 10", "Ma forme 2", "Ma forme 1", "Basse" })
        ecrireOctets (fichierForme (dossier, nom), TEXTE_PORTE);

    // Not shapes of the library: a folder with the extension, a file in a
    // sub-folder, other extensions.
    dossier.getChildFile ("Dossier.ondaraforme").createDirectory();
    ecrireOctets (dossier.getChildFile ("Rangees/Cachee.ondaraforme"), TEXTE_PORTE);
    ecrireOctets (dossier.getChildFile ("notes.txt"), TEXTE_PORTE);
    ecrireOctets (dossier.getChildFile ("Vieille.ondaraforme.bak"), TEXTE_PORTE);

    EXPECT_EQ (noms (listerFormes (dossier)),
               juce::StringArray ({ "Basse", "Ma forme 1", "Ma forme 2", "ma forme 10" }));
}

TEST_F (Bibliotheque, UnDossierIllisibleOuUnFichierALaPlaceDuDossierDonnentUneListeVide)
{
    ecrireOctets (fichierForme (dossier, "Basse"), TEXTE_PORTE);
    {
        // The block keeps both guards alive for this one check. They are destroyed in reverse
        // order, the folder's rights first, before the folder is deleted below.
        const essai::SansPassePartout sansDroits;
        const essai::Droits illisible (dossier, 0);
        EXPECT_TRUE (listerFormes (dossier).isEmpty());
    }

    dossier.deleteRecursively();
    // Puts a regular file at the very path the library folder had.
    ecrireOctets (dossier, TEXTE_PORTE);
    EXPECT_TRUE (listerFormes (dossier).isEmpty());
}

TEST_F (Bibliotheque, LesFichiersEcritsParDAutresProgrammesSeLisentQuandLeTexteEstBon)
{
    struct Cas
    {
        const char* quoi;
        std::string octets;
        bool lu;
    };
    // Line endings between records and a single final semicolon are accepted, but an empty record
    // in the middle is not. UTF-16 is recognised by its mark alone: substr (2) drops it and the
    // same text is refused. The binary row gives its length because its first byte is zero, which
    // would otherwise end the string.
    const Cas cas[] = {
        { "our own text", TEXTE_PORTE, true },
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF" + TEXTE_PORTE, true },
        { "UTF-16 little-endian with its mark", utf16 (TEXTE_PORTE, false), true },
        { "UTF-16 big-endian with its mark", utf16 (TEXTE_PORTE, true), true },
        { "trailing line feed", TEXTE_PORTE + "\n", true },
        { "Windows line endings", "0 0 0;\r\n5000 0 0;\r\n5000 10000 0;\r\n10000 10000 0\r\n", true },
        { "trailing semicolon and line ending", TEXTE_PORTE + ";\r\n", true },
        { "empty file", "", false },
        { "only a line ending", "\n", false },
        { "prose", "Une jolie forme", false },
        { "two semicolons in a row", "0 0 0;;10000 10000 0", false },
        { "UTF-16 without its mark", utf16 (TEXTE_PORTE, false).substr (2), false },
        { "binary", std::string ("\x00\x01\x02\xFF\xFE\x80", 6), false },
    };

    const auto fichier = dossier.getChildFile ("Essai.ondaraforme");

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        ecrireOctets (fichier, c.octets);

        // Starts from a shape other than the expected one. Starting from shape 5, a reader that
        // returned true without filling anything would pass.
        FormePerso lue = FormePerso::depuisForme (4);
        EXPECT_EQ (lireFichierForme (fichier, lue), c.lu);
        EXPECT_EQ (lue, c.lu ? FormePerso::depuisForme (5) : FormePerso::depuisForme (4))
            << "a refused file leaves the destination untouched";
    }
}

TEST_F (Bibliotheque, DeGrosFichiersSeLisentEntiersEtLesDemesuresSontIgnores)
{
    // About 10 MB of records: valid, then spoiled by an empty record at the very end.
    std::string gros = "0 0 0";
    // Each added record is 12 bytes, so the loop appends about 870,000 of them.
    while (gros.size() < 10u * 1024u * 1024u)
        gros += ";5000 5000 0";
    gros += ";10000 0 0";

    const auto fichier = dossier.getChildFile ("Gros.ondaraforme");
    ecrireOctets (fichier, gros);
    FormePerso lue;
    ASSERT_TRUE (lireFichierForme (fichier, lue));
    // However many records the text holds, the shape keeps 32 points.
    EXPECT_EQ (lue.points.size(), 32u);
    // The repeated records have 5000 as their second number and the final one has 0, so this value
    // cannot come from a point in the middle of the text.
    EXPECT_EQ (lue.points.back().y, 0.0f);

    // Two semicolons are needed, since a single one at the end is accepted. The reader has to
    // reach the end of the text to refuse it.
    ecrireOctets (fichier, gros + ";;");
    const auto avant = lue;
    EXPECT_FALSE (lireFichierForme (fichier, lue));
    EXPECT_EQ (lue, avant);

    // Past 16 MB no shape text is plausible: not read at all.
    std::string demesure = gros;
    // Stops only once the size is strictly above 16 MB, that is at 16,777,217 bytes or more.
    while (demesure.size() <= 16u * 1024u * 1024u)
        demesure += ";5000 5000 0";
    ecrireOctets (fichier, demesure);
    EXPECT_FALSE (lireFichierForme (fichier, lue));
}

TEST_F (Bibliotheque, UnFichierAbsentUnDossierUnTubeOuUnCheminVideNeSeLisentPas)
{
    dossier.getChildFile ("Dossier.ondaraforme").createDirectory();

    // A named pipe, directly or through a link, would block the reader until
    // something writes to it; neither is listed nor read.
    const auto tube = dossier.getChildFile ("Tube.ondaraforme");
    // Asserted rather than expected, because the checks that follow mean nothing if the pipe was
    // not created.
    ASSERT_EQ (::mkfifo (tube.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (tube.createSymbolicLink (dossier.getChildFile ("Lien tube.ondaraforme"), false));

    const auto douce = enregistrerFichierForme (dossier, "Douce", FORME_DEFAUT);
    // The counterpart of the link to the pipe: a link to a regular file is listed, so it is the
    // target that decides, not the fact of being a link.
    ASSERT_TRUE (douce.createSymbolicLink (dossier.getChildFile ("Lien douce.ondaraforme"), false));

    // This local variable hides the helper of the same name, hence the loop written out here.
    juce::StringArray noms;
    for (const auto& f : listerFormes (dossier))
        noms.add (nomForme (f));
    EXPECT_EQ (noms, juce::StringArray ("Douce", "Lien douce"));

    for (const auto& f : { juce::File(),
                           dossier.getChildFile ("Absente.ondaraforme"),
                           dossier.getChildFile ("Dossier.ondaraforme"),
                           tube,
                           dossier.getChildFile ("Lien tube.ondaraforme") })
    {
        SCOPED_TRACE (f.getFullPathName());
        FormePerso lue = FORME_DEFAUT;
        EXPECT_FALSE (lireFichierForme (f, lue));
        EXPECT_EQ (lue, FORME_DEFAUT);
    }
}

TEST (NomDeForme, EstNettoyeEtCoupeA128CaracteresEnGardantUneExtension)
{
    const juce::String cent = juce::String::repeatedString ("abcdefghij", 10);
    const juce::String cent36 = cent + juce::String::repeatedString ("x", 36);

    struct Cas
    {
        juce::String nom;
        juce::String attendu;
    };
    // Forbidden characters are removed, not replaced, so "Basse / kick" keeps two spaces; a name
    // left empty becomes "Ma forme". For the cut, 136 characters plus ".abc" make 140, so 124 are
    // kept before the 4 of the extension, 128 in all. Without an extension, 100 letters are
    // followed by 28 of the 40 "y".
    const Cas cas[] = {
        { "Basse / kick", "Basse  kick" },
        { "???", "Ma forme" },
        { "", "Ma forme" },
        { "\"#@,;:<>*^|?\\/", "Ma forme" },
        { "Kick@2:1 #3", "Kick21 3" },
        { cent36 + ".abc", cent36.substring (0, 124) + ".abc" },
        { cent + juce::String::repeatedString ("y", 40), cent + juce::String::repeatedString ("y", 28) },
        { "..", ".." },
        { "~root", "~root" },
        { utf8 ("Éléphant à l’eau"), utf8 ("Éléphant à l’eau") },
        { "a\tb", "a\tb" },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom.toStdString());
        EXPECT_EQ (nettoyerNomForme (c.nom), c.attendu);
    }
}

TEST (NomDeForme, LesLettresNonAsciiSontCoupeesALaPlaceQueDonneLeSystemeDeFichiers)
{
    // 128 three-byte letters (384 bytes) would not fit in a 255-byte file name.
    const auto ideogrammes = juce::String::repeatedString (utf8 ("形"), 128);
    const auto coupe = nettoyerNomForme (ideogrammes);
    // The ".ondaraforme" extension takes 12 bytes, leaving 243 for the name: 81 letters of 3 bytes
    // fill that exactly, and an 82nd would give 258.
    EXPECT_EQ (coupe, juce::String::repeatedString (utf8 ("形"), 81));

    // The short extension survives this cut as well.
    const auto accents = nettoyerNomForme (juce::String::repeatedString (utf8 ("é"), 130) + ".abc");
    EXPECT_TRUE (accents.endsWith (".abc"));
    // The 12 is the length of ".ondaraforme". With 2-byte letters, 119 of them and ".abc" make 242
    // bytes, 254 with the extension; one more letter would give 256.
    EXPECT_LE (accents.getNumBytesAsUTF8() + 12, 255u);
    // The lower bound catches a cut that removes more than necessary: 117 letters would give 250
    // and fail.
    EXPECT_GT (accents.getNumBytesAsUTF8() + 12, 250u);
}

TEST_F (Bibliotheque, LeNomLibreSauteLesNomsPrisFichiersOuDossiers)
{
    EXPECT_EQ (nomLibre (dossier), "Ma forme 1") << "no folder yet";

    ecrireOctets (fichierForme (dossier, "Ma forme 1"), TEXTE_PORTE);
    ecrireOctets (fichierForme (dossier, "Ma forme 3"), TEXTE_PORTE);
    // The lowest free number is taken, here the gap between 1 and 3, not the number after the
    // highest.
    EXPECT_EQ (nomLibre (dossier), "Ma forme 2");

    // A folder bearing the file name of a shape also takes that name, so the next free number
    // moves past 3 to 4.
    fichierForme (dossier, "Ma forme 2").createDirectory();
    EXPECT_EQ (nomLibre (dossier), "Ma forme 4");
}

TEST_F (Bibliotheque, EnregistrerCreeLeDossierEtEcritExactementLeTexte)
{
    // Not even the data folder exists yet, so saving has to create the whole chain of parent
    // folders.
    ASSERT_FALSE (maison.donnees().exists());

    const auto forme = FormePerso::depuisForme (3);
    const auto ecrit = enregistrerFichierForme (dossier, "Douce", forme);

    EXPECT_EQ (ecrit, dossier.getChildFile ("Douce.ondaraforme"));
    EXPECT_EQ (lireOctets (ecrit), forme.versTexte()) << "no byte-order mark, no line ending";
    EXPECT_EQ (
        dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles),
        1)
        << "no temporary file left";
    // Counts hidden entries too, unlike the check above, so a temporary file whose name starts
    // with a dot would show up here.
    EXPECT_EQ (dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // The same name again replaces the file without asking.
    enregistrerFichierForme (dossier, "Douce", FORME_DEFAUT);
    EXPECT_EQ (lireOctets (ecrit), "0 0 0;300 0 3800;7500 10000 0;10000 10000 0");
}

TEST_F (Bibliotheque, AucunNomNEcritHorsDuDossier)
{
    struct Cas
    {
        juce::String nom;
        juce::String fichierAttendu;
    };
    // With the separators gone, leading dots and tildes are ordinary characters: ".." plus the
    // extension gives "...ondaraforme". The expected names must all differ, because a second save
    // under the same name replaces the first and the final count would fall short.
    const Cas cas[] = {
        { "../../evasion", "....evasion.ondaraforme" },
        { "/etc/passwd", "etcpasswd.ondaraforme" },
        { "..", "...ondaraforme" },
        { ".", "..ondaraforme" },
        { "...", "....ondaraforme" },
        { "~", "~.ondaraforme" },
        { "~root", "~root.ondaraforme" },
        { "~/x", "~x.ondaraforme" },
        { "C:\\Windows", "CWindows.ondaraforme" },
        { "a\x01z\nb", "a\x01z\nb.ondaraforme" },
        { utf8 ("Ümläut 日本"), utf8 ("Ümläut 日本.ondaraforme") },
        { "?/?", "Ma forme.ondaraforme" },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom.toStdString());
        const auto ecrit = enregistrerFichierForme (dossier, c.nom, FORME_DEFAUT);
        // A "~" or ".." taken as a path would change the parent folder, which this comparison
        // shows.
        EXPECT_EQ (ecrit.getParentDirectory(), dossier);
        EXPECT_EQ (ecrit.getFileName(), c.fichierAttendu);
        EXPECT_EQ (lireOctets (ecrit), FORME_DEFAUT.versTexte());
    }

    // Everything written is inside the library and is listed by it.
    int horsBibliotheque = 0;
    // The walk starts at the top of the temporary home, not at the library, so a file written
    // higher up or in a neighbouring folder is counted.
    for (const auto& e : juce::RangedDirectoryIterator (maison.racine, true, "*", juce::File::findFiles))
        if (! e.getFile().isAChildOf (dossier))
            ++horsBibliotheque;
    EXPECT_EQ (horsBibliotheque, 0);
    // Some of these names begin with a dot, which makes them hidden files; the list has to include
    // them as well.
    EXPECT_EQ (listerFormes (dossier).size(), (int) std::size (cas));
}

TEST_F (Bibliotheque, UnEnregistrementImpossibleNeToucheARien)
{
    // A read-only library (as a full disk would refuse the write): the old shape stays.
    const auto ancienne = enregistrerFichierForme (dossier, "Basse", FORME_DEFAUT);
    ASSERT_TRUE (ancienne.existsAsFile());
    {
        const essai::SansPassePartout sansDroits;
        // 0555 forbids adding, renaming or removing entries in the folder, but not writing into a
        // file already there. The refusal for "Basse" therefore requires saving to go through a
        // new entry instead of overwriting the old file in place.
        const essai::Droits lectureSeule (dossier, 0555);
        EXPECT_EQ (enregistrerFichierForme (dossier, "Basse", FormePerso::depuisForme (5)), juce::File());
        EXPECT_EQ (enregistrerFichierForme (dossier, "Nouvelle", FormePerso::depuisForme (5)), juce::File());
    }
    EXPECT_EQ (lireOctets (ancienne), FORME_DEFAUT.versTexte());
    // Hidden entries are included, so neither "Nouvelle" nor a leftover from the failed attempts
    // may remain.
    EXPECT_EQ (dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder where the file should go.
    fichierForme (dossier, "Occupe").createDirectory();
    // An empty juce::File is how saving reports failure; the folder in the way must be neither
    // removed nor replaced.
    EXPECT_EQ (enregistrerFichierForme (dossier, "Occupe", FORME_DEFAUT), juce::File());
    EXPECT_TRUE (fichierForme (dossier, "Occupe").isDirectory());

    // The library's path taken by a file.
    dossier.deleteRecursively();
    ecrireOctets (dossier, "pas un dossier");
    EXPECT_EQ (enregistrerFichierForme (dossier, "Basse", FORME_DEFAUT), juce::File());
    // Creating the missing library folder must not sacrifice the file that occupies its path.
    EXPECT_EQ (lireOctets (dossier), "pas un dossier");
}

} // namespace
} // namespace ondara
