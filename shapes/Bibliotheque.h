#pragma once

// The user's shape library: one "*.ondaraforme" file per shape in a per-user
// folder shared by every project, every instance and the command-line tools.
// Files only (juce_core), no GUI: the editor and the offline renderer both use it.

#include "FormePerso.h"

#include <juce_core/juce_core.h>

namespace ondara
{

// The extension of a shape file, dot included.
extern const char* const EXTENSION_FORME;

// The library folder. macOS (and other systems): the user application-data
// folder / "Application Support" / "VELKORA" / "Ondara" / "Formes". Linux:
// the XDG data folder / "VELKORA" / "Ondara" / "Formes". Not created here.
juce::File dossierFormes();

// The shape files directly inside `dossier` (no sub-folder; regular files or links
// to them only: a named pipe would hang whoever opens it), in
// natural order of their names, case ignored ("Ma forme 2" before "ma forme 10").
// A missing folder gives an empty list.
juce::Array<juce::File> listerFormes (const juce::File& dossier);

// The shape's name shown to the user: the file name without its extension.
juce::String nomForme (const juce::File& fichier);

// Reads a shape file written by us or by another program (UTF-8 or UTF-16 with a
// byte-order mark, a trailing line ending). Returns false and leaves `destination`
// untouched when the file is missing, not a regular file, unreadable, too large or
// not a shape text.
bool lireFichierForme (const juce::File& fichier, FormePerso& destination);

// The name typed by the user made into a legal file name (forbidden characters
// removed, length cut keeping a short extension); "Ma forme" when nothing is left.
juce::String nettoyerNomForme (const juce::String& nom);

// The file of the shape named `nom` (already cleaned) inside `dossier`. The name
// is always a child of the folder, even when it starts with "~" or dots.
juce::File fichierForme (const juce::File& dossier, const juce::String& nom);

// "Ma forme N" with the smallest N >= 1 for which nothing (file or folder) of
// that name exists in `dossier`.
juce::String nomLibre (const juce::File& dossier);

// Saves `forme` under the cleaned `nom`: the folder is created with its parents,
// an existing file of that name is replaced, the content is exactly
// FormePerso::versTexte with no line ending. Returns the file written, or a
// file with no path when it could not be written.
juce::File
enregistrerFichierForme (const juce::File& dossier, const juce::String& nom, const FormePerso& forme);

} // namespace ondara
