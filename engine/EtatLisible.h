#pragma once

// Whether a saved state can be handed to JUCE 7.0.5's XML reader safely.

namespace ondara
{

// `donnees` is the block a host gives back (JUCE's binary header, then the text).
// Blocks too short to hold text are let through: the reader refuses them itself.
bool etatLisible (const void* donnees, int taille);

} // namespace ondara
