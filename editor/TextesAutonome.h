#pragma once

// The Standalone application's own window — JUCE's frame around the editor, its
// options menu, the muted-input notice and the audio settings dialog — is written in
// English; these put it in French like the rest of Ondara.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondara::autonome
{

// The French of the texts JUCE passes through TRANS, as a LocalisedStrings text.
juce::String traductions();

// Makes them the process's mappings: for the Standalone application only, whose
// process is its own (a plug-in must leave its host's texts alone).
void installerTraductions();

// Rewrites, in the components under `racine`, the texts JUCE's Standalone window
// writes without TRANS (the muted-input notice, its button, the settings dialog's
// feedback switch, the buffer sizes).
void traduire (juce::Component& racine);

// Keeps every window of the application in French: one pass now, then one at each
// focus change (a dialog that opens takes the focus).
class Traducteur : private juce::FocusChangeListener
{
public:
    Traducteur();
    ~Traducteur() override;

    void toutTraduire();

private:
    void globalFocusChanged (juce::Component*) override;
};

} // namespace ondara::autonome
