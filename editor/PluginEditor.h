#pragma once

// The plug-in's editor window.

#include <juce_audio_processors/juce_audio_processors.h>

class OndaraProcessor;

class OndaraEditor : public juce::AudioProcessorEditor
{
public:
    explicit OndaraEditor (OndaraProcessor& processeur);
    ~OndaraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The window's controls and look-and-feels, defined in Controles.h.
    class Bouton;
    class SansDessin;
    class Look;
    class Segments;
    class Interrupteur;
    class Pilule;
    class Zone;
    class Formes;
    class PanneauNom;

    // The one look-and-feel of every knob's invisible slider: draws nothing.
    // Made on first use rather than during static initialisation, where JUCE
    // 7's look-and-feels would read its colour constants before they exist.
    static SansDessin& sansDessin();

private:
    OndaraProcessor& processeur;

    // Every parameter, with the framework's own controls, until the custom
    // window lands.
    juce::GenericAudioProcessorEditor generique;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndaraEditor)
};
