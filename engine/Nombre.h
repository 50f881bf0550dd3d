#pragma once

// Numbers read from outside text: saved states, values typed in a host, command
// lines. JUCE 7.0.5's number reader gathers an exponent's digits in an int that
// overflows and counts every digit past the 18th into another, so nothing
// unchecked reaches it: the text must first be a plain decimal number of bounded
// size, which this reader checks before handing it on.

#include <juce_core/juce_core.h>

#include <optional>

namespace ondara
{

// Longest number read, sign, point and exponent included.
inline constexpr int NOMBRE_LONGUEUR_MAX = 64;

// The whole text as one number, spaces around it allowed: "-24", "0.5", ".5",
// "2.5e-3". Refused: anything else (a unit, a comma, "nan", "inf",
// hexadecimal), an exponent of more than three digits, a number longer than
// NOMBRE_LONGUEUR_MAX, a value beyond the largest float. Units and the decimal
// comma of typed text are valeurDepuisTexte's business (Parametres.h).
std::optional<float> lireNombre (const juce::String& texte);

} // namespace ondara
