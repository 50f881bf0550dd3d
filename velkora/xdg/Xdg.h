#pragma once

// Per-user folders of the XDG base directories, as Linux desktops lay them out.

#include <juce_core/juce_core.h>

namespace velkora::xdg
{

// $XDG_DATA_HOME, or ~/.local/share when the variable is unset, empty or not an
// absolute path (a relative value must be ignored). ~ is $HOME, or the account's
// home folder when HOME is not an absolute path; a File with no path when neither
// gives one. Read afresh on every call.
juce::File dossierDonnees();

} // namespace velkora::xdg
