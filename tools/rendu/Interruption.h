#pragma once

// Ctrl-C (or a kill) in the middle of a render: the temporary files being
// written are removed before the program ends, as after any other failure.

#include <juce_core/juce_core.h>

namespace ondara::rendu
{

// Installs the handler for SIGINT, SIGTERM and SIGHUP.
void surveillerInterruption();

// A temporary file that the handler removes while this lives.
class FichierRetenu
{
public:
    explicit FichierRetenu (const juce::File& fichier);
    ~FichierRetenu();

private:
    int place = -1;

    JUCE_DECLARE_NON_COPYABLE (FichierRetenu)
};

} // namespace ondara::rendu
