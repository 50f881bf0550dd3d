#pragma once

// The plug-in instance the host creates: buses, parameters, engine, user shape and state.

#include "../shapes/FormePerso.h"
#include "../velkora/reseau/Membre.h"
#include "Moteur.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>
#include <mutex>

class OndaraProcessor : public juce::AudioProcessor
{
public:
    OndaraProcessor();
    ~OndaraProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    // Frequency text of the band edges: "150 Hz", "1,5 kHz", "12 kHz".
    static juce::String texteHz (float hz);

    // Whether the host program at `chemin` hands a plug-in that reports latency the
    // position of the audio as it will be heard (Ardour since 6, its Lua tool and the
    // programs built on it) rather than the position of the input block.
    static bool hoteCompensePosition (const juce::String& chemin);

    // Normalises and installs the user shape; tells the host only when asked.
    void changerFormePerso (const ondara::FormePerso& forme, bool prevenirHote);
    ondara::FormePerso lireFormePerso() const;

    juce::AudioProcessorValueTreeState arbre;
    ondara::Moteur moteur;

    // The link to the companion program; declared after the engine and the tree
    // it uses, so it stops first.
    velkora::reseau::Membre membre;

    std::atomic<double> tempoAffiche{ 120.0 };
    std::atomic<bool> lectureEnCours{ false };

    // LV2 hosts that keep their own copy of the parameter values only learn them from
    // the plug-in's messages, which JUCE's wrapper sends for changed parameters only:
    // every value is marked changed so that the next block sends them all.
    void annoncerParametresLv2();

    // Quarter-note position of the coming block, which the LV2 entry point reads from
    // the host's bar and beat when the position has no time:beat (the only one JUCE's
    // wrapper reads); NaN otherwise. Written and read on the audio thread.
    double noireLv2 = std::numeric_limits<double>::quiet_NaN();

    // The processor most recently constructed on this thread: the LV2 entry point
    // finds there the one JUCE's wrapper has just created.
    static thread_local OndaraProcessor* dernierCree;

private:
    static BusesProperties proprietesBus();

    // Raw values of the ten parameters, in the host's order, for the audio thread.
    std::array<std::atomic<float>*, 10> brut{};

    // Where the channels sit in the host's buffer, worked out when the layout changes
    // instead of in every block: main channels used (0 to 2), first side-chain channel
    // and side-chain channels used (0 to 2, 0 while that bus is off).
    void noterDisposition() noexcept;
    std::atomic<int> nbPrincipalBus{ 0 };
    std::atomic<int> premierLateral{ 0 };
    std::atomic<int> nbLateralBus{ 0 };

    // Fixed at construction from the host program (hoteCompensePosition).
    bool positionEntendue = false;

    ondara::FormePerso formeCourante;
    mutable std::mutex verrouForme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndaraProcessor)
};
