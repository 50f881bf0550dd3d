#pragma once

// The overlay in which a user names the shape to save in "Mes formes". It covers
// the whole window and stays hidden until a save is asked for.

#include "PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OndaraEditor::PanneauNom : public juce::Component
{
public:
    PanneauNom();
    ~PanneauNom() override;

    // Applies the palette in force to the panel's own colours.
    void theme();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanneauNom)
};
