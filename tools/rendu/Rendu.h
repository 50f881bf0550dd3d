#pragma once

// One offline render: an audio file through the real OndaraProcessor into a new
// file of the same kind, lined up sample for sample, and optionally its picture.

#include "Progression.h"
#include "shapes/FormePerso.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

class OndaraProcessor;

namespace ondara::rendu
{

// Samples per processBlock call.
inline constexpr int TAILLE_BLOC = 512;

// The settings of every render of one command.
struct Reglages
{
    juce::StringArray valeurs;       // "identifiant=valeur", applied in order
    std::optional<FormePerso> forme; // the user shape, when one is given
    double tempo = 120.0;
    double debut = 0.0; // quarter note at the start of the file
};

struct Tache
{
    juce::File entree;
    juce::File lateral; // none when it has no path
    juce::File sortie;
    juce::File image; // none when it has no path
};

// Sets the processor's parameters and user shape as the renderer does.
juce::Result regler (OndaraProcessor& processeur, const Reglages& reglages);

// Reads the task's files and checks that they can be rendered together,
// without writing anything.
juce::Result verifier (const Tache& tache);

// Renders the task. On failure nothing is left at the output or picture path.
juce::Result rendre (const Tache& tache, const Reglages& reglages, Progression& progression);

// The formats read (WAV, AIFF, FLAC, Ogg Vorbis, MP3) in one manager.
juce::AudioFormatManager& formatsAudio();

} // namespace ondara::rendu
