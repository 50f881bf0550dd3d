#pragma once

// The user shape given on the command line (--forme): a shape file's path, or
// the shape's text itself.

#include "shapes/FormePerso.h"

#include <juce_core/juce_core.h>

namespace ondara::rendu
{

juce::Result lireFormeDonnee (const juce::String& argument, FormePerso& forme);

} // namespace ondara::rendu
