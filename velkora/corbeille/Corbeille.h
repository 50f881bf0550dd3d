#pragma once

// Moving a file to the user's trash, where the desktop's file manager lists it and
// can restore it.

#include <juce_core/juce_core.h>

namespace velkora::corbeille
{

// Moves `fichier` (a file, not a folder) out of its folder:
// - Linux: into the freedesktop home trash, $XDG_DATA_HOME/Trash (created when
//   missing), with its ".trashinfo" entry (original path, deletion date);
// - elsewhere: juce::File::moveToTrash (the system's trash).
// When the trash refuses it (read-only, on another file system), the file goes
// into the hidden folder ".corbeille" of its own folder instead (see secours()).
// Returns true when the file has left its folder.
bool mettreALaCorbeille (const juce::File& fichier);

// The home trash: $XDG_DATA_HOME/Trash, with "files" and "info" inside.
juce::File dossierCorbeille();

// The fallback when the trash cannot take a file: a hidden ".corbeille" folder
// beside it, in its own folder. Being in that folder it is on the same file
// system (a rename always works where the file could be deleted), it is never
// listed by a list of the folder's files, and the user can still open it.
juce::File secours (const juce::File& fichier);

// A path written as the trash entries want it: every byte percent-encoded
// except the unreserved characters of URIs and "/".
juce::String encoderChemin (const juce::String& chemin);

} // namespace velkora::corbeille
