#include "Xdg.h"

namespace velkora::xdg
{

juce::File dossierDonnees()
{
    const auto valeur = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // Checked before making a File of it: juce::File only takes absolute paths.
    if (valeur.startsWithChar ('/'))
        return juce::File (valeur);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

} // namespace velkora::xdg
