#pragma once

// A progress bar on standard error, for work that lasts: it appears once a
// second has gone by, and only when standard error is a terminal.

#include <juce_core/juce_core.h>

namespace ondara::rendu
{

class Progression
{
public:
    // `active` false: says nothing at all.
    explicit Progression (bool active);
    ~Progression();

    // True when standard error is a terminal.
    static bool terminal();

    // A new piece of work, named on the bar.
    void commencer (const juce::String& nom);

    // Done fraction 0..1 of the current piece.
    void avancer (double fraction);

    // Clears the bar (before a message is printed, and at the end).
    void effacer();

private:
    bool active;
    juce::String nom;
    double debut = 0.0;
    double dernier = 0.0;
    bool affichee = false;
};

} // namespace ondara::rendu
