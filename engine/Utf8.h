#pragma once

// Our French texts are UTF-8 in the sources, which juce::String would read from a
// plain char pointer as ASCII.

#include <juce_core/juce_core.h>

namespace ondara
{

inline juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

} // namespace ondara
