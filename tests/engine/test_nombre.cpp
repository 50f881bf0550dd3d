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
    std::optional<float> attendu;
};

const Cas CAS[] = {
    // Plain decimal numbers, as the framework writes them and as people type them.
    { "-24", -24.0f },
    { "  42.5\t", 42.5f },
    { "+3", 3.0f },
    { ".5", 0.5f },
    { "5.", 5.0f },
    { "2.5e-3", 0.0025f },
    { "1E+3", 1000.0f },
    { "3e38", 3e38f },
    { "1e-300", 0.0f },
    { std::string (63, '0') + "7", 7.0f },
    // The state fuzzer's finding: an exponent whose digits overflow JUCE's int.
    { "1e3055555555555555555555555555555an", REFUS },
    { "1e3055555555555555555555555555555", REFUS },
    { "1e1000", REFUS },
    { "1e0001", REFUS },
    // Too long, even when its value would be small.
    { std::string (64, '0') + "7", REFUS },
    // Beyond a float, or no number at all.
    { "1e39", REFUS },
    { "-1e999", REFUS },
    { "nan", REFUS },
    { "-inf", REFUS },
    { "", REFUS },
    { "   ", REFUS },
    { "-", REFUS },
    { ".", REFUS },
    { "e5", REFUS },
    { "1e", REFUS },
    { "1e+", REFUS },
    { "1.2.3", REFUS },
    { "1e5e2", REFUS },
    { "1,5", REFUS },
    { "150 Hz", REFUS },
};

TEST (Nombre, NombresDecimauxBornes)
{
    for (const auto& cas : CAS)
    {
        SCOPED_TRACE ("\"" + cas.texte + "\"");
        const auto lu = ondara::lireNombre (juce::String::fromUTF8 (cas.texte.c_str()));
        ASSERT_EQ (lu.has_value(), cas.attendu.has_value());

        if (cas.attendu)
        {
            EXPECT_FLOAT_EQ (*lu, *cas.attendu);
        }
    }
}

} // namespace
