#pragma once

// The command line of ondara-rendu, read into what to do.

#include <juce_core/juce_core.h>

#include <vector>

namespace ondara::rendu
{

struct Options
{
    std::vector<juce::File> entrees;
    juce::String sortie;        // -o, as given (a file or a folder)
    juce::String lateral;       // -s
    double tempo = 120.0;       // -t
    double debut = 0.0;         // --debut, in quarter notes
    juce::String forme;         // --forme: shape text, a shape file's name or path
    juce::String image;         // --image
    juce::StringArray reglages; // "identifiant=valeur", in order
    bool aide = false;
};

// Reads the arguments (without the program name). A failed result says what was
// wrong and how to put it right.
juce::Result lireOptions (const juce::StringArray& arguments, Options& options);

// The text of --help.
juce::String texteAide();

} // namespace ondara::rendu
