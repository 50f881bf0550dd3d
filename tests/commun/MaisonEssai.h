#pragma once

// A home of its own for the tests that touch per-user folders: HOME and
// XDG_DATA_HOME point into a fresh temporary folder for the fixture's life, so no
// test ever reads or writes the real ones.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <sys/stat.h>

#if JUCE_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace essai
{

class Variable
{
public:
    explicit Variable (const char* nomVariable) : nom (nomVariable)
    {
        if (const char* v = std::getenv (nom))
            ancienne = std::string (v);
    }

    ~Variable()
    {
        if (ancienne)
            ::setenv (nom, ancienne->c_str(), 1);
        else
            ::unsetenv (nom);
    }

    void regler (const juce::String& valeur) const { ::setenv (nom, valeur.toRawUTF8(), 1); }
    void effacer() const { ::unsetenv (nom); }

private:
    const char* nom;
    std::optional<std::string> ancienne;

    JUCE_DECLARE_NON_COPYABLE (Variable)
};

class MaisonEssai
{
public:
    MaisonEssai()
        : racine (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("ondara-essai-", "", false))
    {
        racine.createDirectory();
        maison().createDirectory();
        varMaison.regler (maison().getFullPathName());
        varDonnees.regler (donnees().getFullPathName());
    }

    ~MaisonEssai()
    {
        rendreAccessible (racine);
        racine.deleteRecursively();
    }

    juce::File maison() const { return racine.getChildFile ("maison"); }

    // XDG_DATA_HOME; not created: the code under test creates what it needs.
    juce::File donnees() const { return racine.getChildFile ("donnees"); }

    // Where the shape library lives with these variables (Linux rule).
    juce::File bibliotheque() const { return donnees().getChildFile ("VELKORA/Ondara/Formes"); }

    const juce::File racine;
    const Variable varMaison{ "HOME" };
    const Variable varDonnees{ "XDG_DATA_HOME" };

private:
    // Tests may leave read-only or unreadable folders behind them.
    static void rendreAccessible (const juce::File& f)
    {
        ::chmod (f.getFullPathName().toRawUTF8(), f.isDirectory() ? 0700 : 0600);
        if (f.isDirectory())
            for (const auto& e :
                 juce::RangedDirectoryIterator (f, false, "*", juce::File::findFilesAndDirectories))
                if (! e.getFile().isSymbolicLink())
                    rendreAccessible (e.getFile());
    }

    JUCE_DECLARE_NON_COPYABLE (MaisonEssai)
};

// The superuser ignores file permissions, so a read-only folder would not refuse
// its writes: while this lives, the calling thread loses that power (nothing
// changes for an ordinary user).
class SansPassePartout
{
public:
    SansPassePartout()
    {
#if JUCE_LINUX
        entete.version = _LINUX_CAPABILITY_VERSION_3;
        entete.pid = 0;
        if (::syscall (SYS_capget, &entete, avant) != 0)
            return;

        __user_cap_data_struct apres[2] = { avant[0], avant[1] };
        apres[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        actif = ::syscall (SYS_capset, &entete, apres) == 0;
#endif
    }

    ~SansPassePartout()
    {
#if JUCE_LINUX
        if (actif)
            ::syscall (SYS_capset, &entete, avant);
#endif
    }

private:
#if JUCE_LINUX
    __user_cap_header_struct entete{};
    __user_cap_data_struct avant[2]{};
    bool actif = false;
#endif

    JUCE_DECLARE_NON_COPYABLE (SansPassePartout)
};

// chmod for the length of a scope, then the old mode again.
class Droits
{
public:
    Droits (const juce::File& f, int mode) : fichier (f)
    {
        struct stat s
        {
        };
        if (::stat (fichier.getFullPathName().toRawUTF8(), &s) == 0)
            ancien = (int) (s.st_mode & 07777);
        ::chmod (fichier.getFullPathName().toRawUTF8(), (mode_t) mode);
    }

    ~Droits() { ::chmod (fichier.getFullPathName().toRawUTF8(), (mode_t) ancien); }

private:
    juce::File fichier;
    int ancien = 0700;

    JUCE_DECLARE_NON_COPYABLE (Droits)
};

} // namespace essai
