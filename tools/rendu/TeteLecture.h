#pragma once

// The transport an offline render shows the processor: playing, at a fixed
// tempo in 4/4, from a starting position in quarter notes, advanced by each block.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ondara::rendu
{

class TeteLecture : public juce::AudioPlayHead
{
public:
    TeteLecture (double tauxDonne, double tempoDonne, double debutDonne)
        : taux (tauxDonne), tempo (tempoDonne), debut (debutDonne)
    {
    }

    // The next block starts `nombre` samples later.
    void avancer (int nombre) noexcept { echantillons += nombre; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double secondes = (double) echantillons / taux;
        const double noire = debut + secondes * tempo / 60.0;

        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setTimeInSamples (echantillons);
        info.setTimeInSeconds (secondes);
        info.setPpqPosition (noire);
        info.setPpqPositionOfLastBarStart (std::floor (noire / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

private:
    double taux, tempo, debut;
    juce::int64 echantillons = 0;
};

} // namespace ondara::rendu
