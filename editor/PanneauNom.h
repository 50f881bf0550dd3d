#pragma once

// The naming panel: a veil over the whole editor with a card asking for the name
// under which the current user shape is saved.

#include "Controles.h"
#include "PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OndaraEditor::PanneauNom : public juce::Component
{
public:
    PanneauNom();
    ~PanneauNom() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Hides the panel and hands the typed name, trimmed, to surNom.
    void valider();

    // The palette in force applied to the name field.
    void theme();

    juce::TextEditor saisie;
    Pilule boutonEnregistrer{ "Enregistrer" };
    Pilule boutonAnnuler{ "Annuler" };
    juce::Rectangle<int> carte;
    juce::Rectangle<int> zoneTitre;
    std::function<void (juce::String)> surNom;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanneauNom)
};
