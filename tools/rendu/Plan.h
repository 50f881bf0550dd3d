#pragma once

// From the command line to the list of renders: where each output and picture
// goes, checked before anything is written.

#include "Options.h"
#include "Rendu.h"

#include <vector>

namespace ondara::rendu
{

// The output paths for each input (no file is touched).
juce::Result planifier (const Options& options, std::vector<Tache>& taches);

// Creates the output folders that are missing and checks that every output and
// picture folder can be written.
juce::Result preparerDossiers (const std::vector<Tache>& taches);

// The extension a render of `entree` is written with by default: the input's,
// or .wav for a format that cannot be written (MP3).
juce::String extensionDeSortie (const juce::File& entree);

} // namespace ondara::rendu
