#pragma once

// The user shape given on the command line (--forme): the name of a shape of the
// "Mes formes" library, a shape file's path, or the shape's text itself.

#include "shapes/FormePerso.h"

#include <juce_core/juce_core.h>

namespace ondara::rendu
{

juce::Result lireFormeDonnee (const juce::String& argument, FormePerso& forme);

} // namespace ondara::rendu
