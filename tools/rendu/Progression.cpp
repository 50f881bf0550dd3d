/*
 * Draws a one-line progress bar on standard error and redraws it in place. commencer starts the
 * clock that avancer waits on, and effacer, which the destructor also calls, removes the line.
 */
#include "Progression.h"

#include <cstdio>
#include <unistd.h>

namespace ondara::rendu
{

Progression::Progression (bool estActive) : active (estActive) {}

Progression::~Progression()
{
    effacer();
}

bool Progression::terminal()
{
    return isatty (STDERR_FILENO) != 0;
}

void Progression::commencer (const juce::String& nomTravail)
{
    nom = nomTravail;
    debut = juce::Time::getMillisecondCounterHiRes();
    dernier = 0.0;
}

void Progression::avancer (double fraction)
{
    if (! active)
        return;

    const double maintenant = juce::Time::getMillisecondCounterHiRes();

    // Quiet for short work; at most ten redraws a second after that.
    if (maintenant - debut < 1000.0 || maintenant - dernier < 100.0)
        return;

    dernier = maintenant;
    constexpr int LARGEUR = 30;
    // Clamped so that a fraction outside 0 to 1 cannot change the bar's width; 0.5 fills 15 of the
    // 30 places.
    const int plein = juce::jlimit (0, LARGEUR, (int) (fraction * LARGEUR));
    const auto barre =
        juce::String::repeatedString ("#", plein) + juce::String::repeatedString (".", LARGEUR - plein);
    // \r returns to the start of the line, and \033[K clears what a longer earlier line left
    // behind.
    std::fprintf (stderr,
                  "\r[%s] %3d %%  %s\033[K",
                  barre.toRawUTF8(),
                  juce::jlimit (0, 100, (int) (fraction * 100.0)),
                  nom.toRawUTF8());
    std::fflush (stderr);
    affichee = true;
}

void Progression::effacer()
{
    // An inactive bar, or one whose work ended early, sends nothing to standard error.
    if (! affichee)
        return;

    std::fputs ("\r\033[K", stderr);
    std::fflush (stderr);
    affichee = false;
}

} // namespace ondara::rendu
