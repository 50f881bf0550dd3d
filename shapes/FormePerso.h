#pragma once

// The dip shape model: preset curves and the user-drawn shape.
// Free of any framework code so that it can be tested and benchmarked alone.

#include <string>
#include <vector>

namespace ondara
{

// Names of the seven shapes, in the order of the "forme" parameter.
extern const char* const NOMS_FORMES[7];

// Level (0 = bottom of the dip, 1 = untouched) of preset `type` (0..5) at position x.
// Any type outside 1..5 evaluates as "Classique".
float courbe (int type, float x) noexcept;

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
