#pragma once

// UTF-8 text: our French texts from the sources, and text from outside checked
// before JUCE decodes it.

#include <juce_core/juce_core.h>

#include <string_view>

namespace ondara
{

// Our French texts are UTF-8 in the sources, which juce::String would read from a
// plain char pointer as ASCII.
inline juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

// UTF-8 in its shortest form only, with no surrogate and nothing past U+10FFFF.
// JUCE's own check lets overlong forms through ("\xC0\xBC"), which its decoder
// then reads as '<', '"', '[', '&' or a zero: structure that a check of the
// bytes would have taken for text.
inline bool utf8Strict (std::string_view t) noexcept
{
    const auto suite = [&] (size_t k, unsigned char bas = 0x80, unsigned char haut = 0xBF)
    { return k < t.size() && (unsigned char) t[k] >= bas && (unsigned char) t[k] <= haut; };

    for (size_t k = 0; k < t.size();)
    {
        const auto c = (unsigned char) t[k];

        if (c < 0x80)
            k += 1;
        else if (c >= 0xC2 && c <= 0xDF && suite (k + 1))
            k += 2;
        else if (c >= 0xE0 && c <= 0xEF && suite (k + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) &&
                 suite (k + 2))
            k += 3;
        else if (c >= 0xF0 && c <= 0xF4 && suite (k + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) &&
                 suite (k + 2) && suite (k + 3))
            k += 4;
        else
            return false;
    }

    return true;
}

} // namespace ondara
