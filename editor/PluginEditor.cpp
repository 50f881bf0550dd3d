#include "PluginEditor.h"

#include "../compat/JuceCompat.h"
#include "../engine/PluginProcessor.h"

OndaraEditor::OndaraEditor (OndaraProcessor& p)
    : juce::AudioProcessorEditor (p), processeur (p), generique (p)
{
    addAndMakeVisible (generique);
    setResizable (true, true);
    setResizeLimits (620, 510, 1300, 900);
    setSize (720, 610);
}

OndaraEditor::~OndaraEditor() = default;

void OndaraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a22));
    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText (
        "Ondara", getLocalBounds().removeFromTop (40).reduced (16, 0), juce::Justification::centredLeft);
}

void OndaraEditor::resized()
{
    generique.setBounds (getLocalBounds().withTrimmedTop (40));
}
