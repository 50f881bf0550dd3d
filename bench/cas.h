#pragma once

// The benchmark cases: stereo (a few mono) at 48 kHz through
// OndaraProcessor::processBlock, with a kick on a stereo side-chain, the same
// buffers for every case.

#include "engine/PluginProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace banc
{

constexpr double TAUX = 48000.0;

struct Cas
{
    std::string nom;
    bool plancher = false; // the bare 6 ms delay, for the ratio
    float quantite = 100.0f, forme = 0.0f, mode = 0.0f, ecoute = 0.0f, bande = 0.0f, bas = 20.0f,
          haut = 20000.0f;
    bool mono = false; // a mono main bus (the side-chain stays stereo)
};

std::vector<Cas> tousLesCas();

// A prepared processor (or, for the floor, a bare delay) with its input, processing
// blocks of a given size over and over.
class Lecteur
{
public:
    Lecteur (const Cas& cas, int taille);
    ~Lecteur();

    // One block; `compter` turns callgrind's collection on around processBlock alone.
    void bloc (bool compter = false);
    int taille() const { return tailleBloc; }

private:
    void retarder (juce::AudioBuffer<float>& tampon);

    const Cas cas;
    const int tailleBloc;
    std::unique_ptr<OndaraProcessor> processeur;
    juce::AudioBuffer<float> source;
    juce::MidiBuffer midi;
    int position = 0;
    std::vector<float> retard[2];
    int indiceRetard = 0;
};

} // namespace banc
