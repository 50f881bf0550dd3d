/*
 * Lets a signal remove the temporary files still being written before the process ends. Each
 * FichierRetenu puts its path in a fixed slot that interrompre reads.
 */
#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace ondara::rendu
{

namespace
{

// Fixed places the handler can read without allocating: a render holds at most
// its sound and its picture.
constexpr int PLACES = 4;
constexpr size_t LONGUEUR = 4096;
char chemins[PLACES][LONGUEUR];
std::atomic<bool> occupees[PLACES];

// Besides reading the slots, calls just unlink and _exit, which a signal handler may use. The
// status follows the shell's convention: 130 for SIGINT (128 + 2).
extern "C" void interrompre (int signal)
{
    for (int i = 0; i < PLACES; ++i)
        if (occupees[i].load())
            unlink (chemins[i]);

    _exit (128 + signal);
}

} // namespace

void surveillerInterruption()
{
    struct sigaction action
    {
    };
    action.sa_handler = interrompre;
    sigemptyset (&action.sa_mask);

    for (const int s : { SIGINT, SIGTERM, SIGHUP })
        sigaction (s, &action, nullptr);
}

FichierRetenu::FichierRetenu (const juce::File& fichier)
{
    const auto chemin = fichier.getFullPathName().toStdString();

    // A path too long for a slot is not registered: place stays -1 and the destructor frees
    // nothing.
    if (chemin.size() >= LONGUEUR)
        return;

    for (int i = 0; i < PLACES; ++i)
    {
        if (! occupees[i].load())
        {
            std::memcpy (chemins[i], chemin.c_str(), chemin.size() + 1);
            // Set after the copy, so that the handler finds a whole path.
            occupees[i].store (true);
            place = i;
            return;
        }
    }
}

FichierRetenu::~FichierRetenu()
{
    if (place >= 0)
        occupees[place].store (false);
}

} // namespace ondara::rendu
