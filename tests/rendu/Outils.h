#pragma once

// What the renderer's tests share: a scratch folder, sound files written and
// read back, and the program run as a user runs it.

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace essai
{

// A fresh folder under the system's temporary folder, removed with everything in it.
class Dossier
{
public:
    Dossier();
    ~Dossier();

    const juce::File& chemin() const noexcept { return racine; }
    juce::File operator/ (const char* nom) const { return racine.getChildFile (nom); }

    // Every name in the folder, hidden ones included, sorted.
    juce::StringArray contenu() const;

private:
    juce::File racine;
};

struct Son
{
    juce::AudioBuffer<float> echantillons;
    double taux = 0.0;
    int bits = 0;
    bool flottant = false;
    juce::String format;
};

// Writes `echantillons` in the format of the file's extension.
bool ecrireSon (const juce::File& fichier,
                const juce::AudioBuffer<float>& echantillons,
                double taux,
                int bits);

// Reads the whole file; an empty Son (taux 0) when it cannot be read.
Son lireSon (const juce::File& fichier);

struct Execution
{
    int code = -1;
    std::string sortie;
    std::string erreurs;
    long creteKo = 0; // peak resident size of the process
};

// Runs ondara-rendu with these arguments in `dossier`, with HOME and
// XDG_DATA_HOME pointed into it; sends it SIGINT after `interrompreApres` ms
// when that is not negative.
Execution
lancer (const std::vector<std::string>& arguments, const juce::File& dossier, int interrompreApres = -1);

} // namespace essai
