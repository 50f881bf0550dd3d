#include "Corbeille.h"

#include "../xdg/Xdg.h"

#include <cstring>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velkora::corbeille
{
namespace
{

// Most file systems take at most 255 bytes per name.
constexpr std::size_t OCTETS_MAX_NOM = 255;
constexpr const char* EXTENSION_INFO = ".trashinfo";

// Names tried for `fichier` in a trash: its own, then "Nom (2).ext", "Nom (3).ext"…,
// shortened so that the entry's name (with ".trashinfo") still fits.
juce::String candidat (const juce::File& fichier, int n)
{
    auto base = fichier.getFileNameWithoutExtension();
    const auto suite = (n > 1 ? " (" + juce::String (n) + ")" : juce::String()) + fichier.getFileExtension();

    while (base.isNotEmpty() &&
           base.getNumBytesAsUTF8() + suite.getNumBytesAsUTF8() + std::strlen (EXTENSION_INFO) >
               OCTETS_MAX_NOM)
        base = base.dropLastCharacters (1);

    return base + suite;
}

// A child named `nom`, taken as a plain name (getChildFile would read a leading
// "~" or dots as other folders).
juce::File enfant (const juce::File& dossier, const juce::String& nom)
{
    return juce::File (dossier.getFullPathName() + juce::File::getSeparatorString() + nom);
}

constexpr int ESSAIS_MAX = 10000;

bool versSecours (const juce::File& fichier)
{
    const auto dossier = secours (fichier);
    if (! dossier.createDirectory())
        return false;

    for (int n = 1; n <= ESSAIS_MAX; ++n)
    {
        const auto destination = enfant (dossier, candidat (fichier, n));
        if (! destination.exists() && ! destination.isSymbolicLink())
            return fichier.moveFileTo (destination);
    }

    return false;
}

#if JUCE_LINUX || JUCE_BSD

bool ecrireTout (int fd, const std::string& texte)
{
    std::size_t fait = 0;
    while (fait < texte.size())
    {
        const auto n = ::write (fd, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fait += (std::size_t) n;
    }
    return true;
}

bool absent (const juce::File& f)
{
    struct stat s
    {
    };
    return ::lstat (f.getFullPathName().toRawUTF8(), &s) != 0 && errno == ENOENT;
}

// The freedesktop home trash: the entry info/NOM.trashinfo is created first and
// exclusively, which reserves NOM against every other program trashing at the
// same time; then the file is renamed to files/NOM. A rename never copies: a
// file on another file system than the trash is refused here.
bool versCorbeilleXdg (const juce::File& fichier)
{
    const auto corbeille = dossierCorbeille();

    if (corbeille == juce::File())
        return false;

    const auto fichiers = corbeille.getChildFile ("files");
    const auto infos = corbeille.getChildFile ("info");

    corbeille.getParentDirectory().createDirectory();
    for (const auto& d : { corbeille, fichiers, infos })
        ::mkdir (d.getFullPathName().toRawUTF8(), 0700);

    if (! fichiers.isDirectory() || ! infos.isDirectory())
        return false;

    const auto contenu =
        "[Trash Info]\nPath=" + encoderChemin (fichier.getFullPathName()).toStdString() +
        "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S").toStdString() + "\n";

    for (int n = 1; n <= ESSAIS_MAX; ++n)
    {
        const auto nom = candidat (fichier, n);
        const auto info = enfant (infos, nom + EXTENSION_INFO);
        const auto cheminInfo = info.getFullPathName().toStdString();

        const int fd = ::open (cheminInfo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }

        const bool ecrit = ecrireTout (fd, contenu);
        const bool ferme = ::close (fd) == 0;

        if (! ecrit || ! ferme)
        {
            ::unlink (cheminInfo.c_str());
            return false;
        }

        // A file left in files/ without its entry keeps its name.
        const auto destination = enfant (fichiers, nom);
        if (! absent (destination))
        {
            ::unlink (cheminInfo.c_str());
            continue;
        }

        if (::rename (fichier.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
            return true;

        ::unlink (cheminInfo.c_str());
        return false;
    }

    return false;
}

#endif

} // namespace

juce::File dossierCorbeille()
{
    const auto donnees = xdg::dossierDonnees();
    return donnees == juce::File() ? juce::File() : donnees.getChildFile ("Trash");
}

juce::File secours (const juce::File& fichier)
{
    return fichier.getParentDirectory().getChildFile (".corbeille");
}

juce::String encoderChemin (const juce::String& chemin)
{
    static const char* const chiffres = "0123456789ABCDEF";
    juce::String resultat;

    for (const char* p = chemin.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const bool garde = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (garde)
            resultat += (char) c;
        else
            resultat << '%' << chiffres[c >> 4] << chiffres[c & 15];
    }

    return resultat;
}

bool mettreALaCorbeille (const juce::File& fichier)
{
    if (fichier.getFullPathName().isEmpty() || ! fichier.existsAsFile())
        return false;

#if JUCE_LINUX || JUCE_BSD
    if (versCorbeilleXdg (fichier))
        return true;
#else
    if (fichier.moveToTrash() && ! fichier.exists())
        return true;
#endif

    return versSecours (fichier);
}

} // namespace velkora::corbeille
