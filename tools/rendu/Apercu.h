#pragma once

// What the picture shows, gathered while the file is rendered: per column of
// the picture, the extremes of the input and of the output, the lowest gain and
// whether the side-chain triggered a dip. Its size depends on the picture's
// width only, never on the length of the file.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ondara::rendu
{

class Apercu
{
public:
    struct Colonne
    {
        float entreeMin = 0.0f, entreeMax = 0.0f;
        float sortieMin = 0.0f, sortieMax = 0.0f;
        float gain = 1.0f;    // the lowest gain in the column
        float gainMax = 0.0f; // the highest block minimum; below `gain` when no block fell here
        bool declenchement = false;
    };

    // `longueur` samples of input spread over `nbColonnes` columns.
    Apercu (int nbColonnes, juce::int64 longueur, double taux);

    // Samples [debut, debut + nombre) of `tampon`'s first `nbCanaux` channels,
    // which stand at `position` on the input's time line.
    void ajouterEntree (
        const juce::AudioBuffer<float>& tampon, int nbCanaux, int debut, int nombre, juce::int64 position);
    void ajouterSortie (
        const juce::AudioBuffer<float>& tampon, int nbCanaux, int debut, int nombre, juce::int64 position);

    // The lowest gain applied over [position, position + nombre) of the input's time line.
    // The column keeps the range of these block minimums.
    void ajouterGain (juce::int64 position, int nombre, float gain);
    void ajouterDeclenchement (juce::int64 position);

    const std::vector<Colonne>& colonnes() const noexcept { return cols; }
    juce::int64 longueur() const noexcept { return total; }
    double taux() const noexcept { return frequence; }

private:
    template <typename Fonction>
    void parColonne (juce::int64 position, int nombre, Fonction&& f);

    void ajouterExtremes (const juce::AudioBuffer<float>& tampon,
                          int nbCanaux,
                          int debut,
                          int nombre,
                          juce::int64 position,
                          float Colonne::*bas,
                          float Colonne::*haut);

    std::vector<Colonne> cols;
    juce::int64 total;
    double frequence;
};

} // namespace ondara::rendu
