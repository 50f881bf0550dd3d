#pragma once

// The dip shape model: preset curves and the user-drawn shape.
// Free of any framework code so that it can be tested and benchmarked alone.

#include <cmath>
#include <string>
#include <vector>

namespace ondara
{

// Names of the seven shapes, in the order of the "forme" parameter.
extern const char* const NOMS_FORMES[7];

// A NaN goes to the lower bound.
inline float bornerCourbe (float v, float bas, float haut) noexcept
{
    return v > bas ? (v < haut ? v : haut) : bas;
}

// Level (0 = bottom of the dip, 1 = untouched) of preset `TYPE` (0..5) at position x.
// Any type outside 1..5 evaluates as "Classique". A template so that the engine can
// choose the shape once for a run of samples instead of at every sample.
template <int TYPE>
inline float courbeDe (float x) noexcept
{
    x = bornerCourbe (x, 0.0f, 1.0f);

    if constexpr (TYPE == 1)
    {
        if (x <= 0.02f)
            return 0.0f;
        if (x >= 0.4f)
            return 1.0f;
        return 1.0f - std::pow (1.0f - (x - 0.02f) / 0.38f, 1.7f);
    }
    else if constexpr (TYPE == 2)
    {
        if (x <= 0.05f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        return 1.0f - std::pow (1.0f - (x - 0.05f) / 0.95f, 1.5f);
    }
    else if constexpr (TYPE == 3)
    {
        const float t = bornerCourbe (x / 0.85f, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
    else if constexpr (TYPE == 4)
    {
        return x;
    }
    else if constexpr (TYPE == 5)
    {
        return x < 0.5f ? 0.0f : 1.0f;
    }
    else
    {
        if (x <= 0.03f)
            return 0.0f;
        if (x >= 0.75f)
            return 1.0f;
        const float u = 1.0f - (x - 0.03f) / 0.72f;
        return 1.0f - u * u;
    }
}

// The same with the preset chosen at run time.
inline float courbe (int type, float x) noexcept
{
    switch (type)
    {
        case 1:
            return courbeDe<1> (x);
        case 2:
            return courbeDe<2> (x);
        case 3:
            return courbeDe<3> (x);
        case 4:
            return courbeDe<4> (x);
        case 5:
            return courbeDe<5> (x);
        default:
            return courbeDe<0> (x);
    }
}

class FormePerso
{
public:
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
        float arrondi = 0.0f;
    };

    std::vector<Point> points;

    // Point form of a preset; any type other than 1..5 gives the "Classique" points.
    static FormePerso depuisForme (int type);

    // Clamps, sorts (stable), keeps at most 32 points and pins the ends to x = 0 and 1.
    void ranger();

    // Level at position x of a normalised shape.
    float valeur (float x) const noexcept;

    // One line of integer triples ("x y arrondi" times 10000, records separated by ';').
    std::string versTexte() const;

    // Returns false and leaves `destination` untouched when the text is refused.
    static bool depuisTexte (const std::string& texte, FormePerso& destination);

    bool operator== (const FormePerso& autre) const noexcept;
    bool operator!= (const FormePerso& autre) const noexcept { return ! (*this == autre); }
};

// The default user shape: the point form of "Classique".
extern const FormePerso FORME_DEFAUT;

} // namespace ondara
