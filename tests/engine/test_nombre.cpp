// The bounded number reader that stands before JUCE's number parsing.

#include "engine/Nombre.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

constexpr auto REFUS = std::nullopt;

struct Cas
{
    std::string texte;
    std::optional<float> entier; // lireNombre: the whole text
    std::optional<float> enTete; // lireNombreEnTete: a number followed by a unit
};

const Cas CAS[] = {
    // Plain decimal numbers, as the framework writes them and as people type them.
    { "-24", -24.0f, -24.0f },
    { "  42.5\t", 42.5f, 42.5f },
    { "+3", 3.0f, 3.0f },
    { ".5", 0.5f, 0.5f },
    { "5.", 5.0f, 5.0f },
    { "2.5e-3", 0.0025f, 0.0025f },
    { "1E+3", 1000.0f, 1000.0f },
    { "3e38", 3e38f, 3e38f },
    { "1e-300", 0.0f, 0.0f },
    { std::string (63, '0') + "7", 7.0f, 7.0f },
    // A unit after the number: only the head reader takes it.
    { "150 Hz", REFUS, 150.0f },
    { "-24 dB", REFUS, -24.0f },
    { "100%", REFUS, 100.0f },
    // The state fuzzer's finding: an exponent whose digits overflow JUCE's int.
    { "1e3055555555555555555555555555555an", REFUS, REFUS },
    { "1e1000", REFUS, REFUS },
    { "1e0001", REFUS, REFUS },
    // Too long, even when its value would be small.
    { std::string (64, '0') + "7", REFUS, REFUS },
    // Beyond a float, or no number at all.
    { "1e39", REFUS, REFUS },
    { "-1e999", REFUS, REFUS },
    { "nan", REFUS, REFUS },
    { "-inf", REFUS, REFUS },
    { "", REFUS, REFUS },
    { "   ", REFUS, REFUS },
    { "-", REFUS, REFUS },
    { ".", REFUS, REFUS },
    { "e5", REFUS, REFUS },
    { "Hz 150", REFUS, REFUS },
    // Something that could go on as a number but does not.
    { "1e", REFUS, REFUS },
    { "1e+", REFUS, REFUS },
    { "1.2.3", REFUS, REFUS },
    { "1e5e2", REFUS, REFUS },
    { "1,5 kHz", REFUS, REFUS },
};

TEST (Nombre, TexteEntierEtNombreEnTete)
{
    for (const auto& cas : CAS)
    {
        SCOPED_TRACE ("\"" + cas.texte + "\"");
        const auto texte = juce::String::fromUTF8 (cas.texte.c_str());

        for (const auto& [lu, attendu] : { std::pair{ ondara::lireNombre (texte), cas.entier },
                                           std::pair{ ondara::lireNombreEnTete (texte), cas.enTete } })
        {
            ASSERT_EQ (lu.has_value(), attendu.has_value());

            if (attendu)
            {
                EXPECT_FLOAT_EQ (*lu, *attendu);
            }
        }
    }
}

} // namespace
