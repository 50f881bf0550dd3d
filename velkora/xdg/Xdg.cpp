#include "Xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velkora::xdg
{

juce::File dossierDonnees()
{
    const auto valeur = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // Checked before making a File of it: juce::File only takes absolute paths.
    if (valeur.startsWithChar ('/'))
        return juce::File (valeur);

    // JUCE takes HOME as it is: set but empty, it would put the folder at the root
    // of the file system. The account's own home folder is the one meant then.
    auto maison = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    if (! maison.startsWithChar ('/'))
    {
        // The reentrant form: other threads of the host may look accounts up too.
        std::vector<char> tampon (16384);
        passwd compte{};
        passwd* trouve = nullptr;

        if (::getpwuid_r (::getuid(), &compte, tampon.data(), tampon.size(), &trouve) == 0 &&
            trouve != nullptr && compte.pw_dir != nullptr)
            maison = juce::String::fromUTF8 (compte.pw_dir);
    }

    return maison.startsWithChar ('/') ? juce::File (maison).getChildFile (".local/share") : juce::File();
}

} // namespace velkora::xdg
