#include "Bibliotheque.h"

#include "../velkora/xdg/Xdg.h"

#include <algorithm>
#include <cstring>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace ondara
{

const char* const EXTENSION_FORME = ".ondaraforme";

namespace
{

// A shape text is a few hundred bytes. Anything far beyond that is not one of
// ours, and reading it whole (a huge or endless file) would hold the editor up.
constexpr int TAILLE_MAX_FICHIER = 16 * 1024 * 1024;

// The usual file systems take at most 255 bytes per name (ext4 counts UTF-8
// bytes, APFS and HFS+ at most as many UTF-16 units). 128 characters of
// non-ASCII letters can be more than that, and the save would fail.
constexpr int OCTETS_MAX_NOM = 255;

// A regular file, or a link to one. A named pipe or a device also counts as a
// file to JUCE, but opening a pipe waits for a writer: the editor would hang.
bool fichierOrdinaire (const juce::File& fichier)
{
#if JUCE_WINDOWS
    return fichier.existsAsFile();
#else
    struct stat infos;
    return ::stat (fichier.getFullPathName().toRawUTF8(), &infos) == 0 && S_ISREG (infos.st_mode);
#endif
}

} // namespace

juce::File dossierFormes()
{
#if JUCE_LINUX || JUCE_BSD
    // Per-user data on Linux lives under the XDG data folder, not "Application Support".
    const auto base = velkora::xdg::dossierDonnees();
#else
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Application Support");
#endif

    // No home folder at all: no library, rather than one at the root of the disk.
    if (base == juce::File())
        return {};

    return base.getChildFile ("VELKORA").getChildFile ("Ondara").getChildFile ("Formes");
}

juce::String nomForme (const juce::File& fichier)
{
    return fichier.getFileNameWithoutExtension();
}

juce::Array<juce::File> listerFormes (const juce::File& dossier)
{
    if (! dossier.isDirectory())
        return {};

    auto fichiers =
        dossier.findChildFiles (juce::File::findFiles, false, juce::String ("*") + EXTENSION_FORME);
    fichiers.removeIf ([] (const juce::File& f) { return ! fichierOrdinaire (f); });

    // Names differing only by case compare equal: their full names then decide, so
    // the order never depends on the order the folder is read in.
    std::sort (fichiers.begin(),
               fichiers.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const auto c = nomForme (a).compareNatural (nomForme (b), false);
                   if (c != 0)
                       return c < 0;
                   return a.getFileName().compare (b.getFileName()) < 0;
               });

    return fichiers;
}

bool lireFichierForme (const juce::File& fichier, FormePerso& destination)
{
    if (fichier.getFullPathName().isEmpty() || ! fichierOrdinaire (fichier))
        return false;

    juce::FileInputStream flux (fichier);
    if (! flux.openedOk())
        return false;

    // A bounded read: a device or a growing file never makes it endless.
    juce::MemoryBlock octets;
    flux.readIntoMemoryBlock (octets, TAILLE_MAX_FICHIER + 1);
    if (octets.getSize() > (size_t) TAILLE_MAX_FICHIER)
        return false;

    // The same decoding as File::loadFileAsString (UTF-8 or UTF-16 byte-order
    // marks understood); the white space around the text (a final line ending
    // added by a text editor) is not part of it.
    const auto texte = juce::String::createStringFromData (octets.getData(), (int) octets.getSize()).trim();

    return FormePerso::depuisTexte (texte.toStdString(), destination);
}

juce::String nettoyerNomForme (const juce::String& nom)
{
    auto s = juce::File::createLegalFileName (nom);

    const auto maxOctets = OCTETS_MAX_NOM - (int) std::strlen (EXTENSION_FORME);

    if (s.getNumBytesAsUTF8() > (size_t) maxOctets)
    {
        // Cut further the same way: keep a short extension, shorten what precedes it.
        const auto point = s.lastIndexOfChar ('.');
        const bool garderSuffixe = point > std::max (0, s.length() - 12);
        const auto suffixe = garderSuffixe ? s.substring (point) : juce::String();
        auto debut = garderSuffixe ? s.substring (0, point) : s;

        while (debut.isNotEmpty() &&
               debut.getNumBytesAsUTF8() + suffixe.getNumBytesAsUTF8() > (size_t) maxOctets)
            debut = debut.dropLastCharacters (1);

        s = debut + suffixe;
    }

    return s.isEmpty() ? juce::String ("Ma forme") : s;
}

juce::File fichierForme (const juce::File& dossier, const juce::String& nom)
{
    // No library folder (no home folder at all): no file, rather than one at the root.
    if (dossier == juce::File())
        return {};

    // Not getChildFile: it reads a leading "~" as a home folder and leading dots as
    // parent folders, which would take a shape's name outside the library.
    return juce::File (dossier.getFullPathName() + juce::File::getSeparatorString() + nom + EXTENSION_FORME);
}

juce::String nomLibre (const juce::File& dossier)
{
    for (int n = 1;; ++n)
    {
        const auto nom = "Ma forme " + juce::String (n);
        if (! fichierForme (dossier, nom).exists())
            return nom;
    }
}

juce::File
enregistrerFichierForme (const juce::File& dossier, const juce::String& nom, const FormePerso& forme)
{
    const auto fichier = fichierForme (dossier, nettoyerNomForme (nom));
    const auto texte = forme.versTexte();

    // A folder of that name is the user's: never replaced. No library folder: nowhere to save.
    if (fichier == juce::File() || fichier.isDirectory())
        return {};

    dossier.createDirectory();

    // Written beside the target under a short name of its own, checked, then renamed
    // over it. File::replaceWithText would move a short write (a full disk) over
    // an existing shape, and its temporary file, named after the target, both
    // lengthens the name past what the file system takes and shows up in the list.
    const auto temporaire = dossier.getNonexistentChildFile (
        ".enregistrement-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
        ".tmp",
        false);

    bool ecrit = false;
    {
        juce::FileOutputStream flux (temporaire);
        if (flux.openedOk())
        {
            // 8-bit text, no byte-order mark, no line ending.
            flux.write (texte.data(), texte.size());
            flux.flush();
            ecrit = flux.getStatus().wasOk();
        }
    }

    if (ecrit && temporaire.getSize() == (juce::int64) texte.size() && temporaire.replaceFileIn (fichier))
        return fichier;

    temporaire.deleteFile();
    return {};
}

} // namespace ondara
