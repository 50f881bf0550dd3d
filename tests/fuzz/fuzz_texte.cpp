// Arbitrary bytes into FormePerso::depuisTexte. Aborts when an accepted shape is not normalised, when a
// refused text touched the destination, when the result differs from a plain parser built on
// std::strtol, or when writing and reading back the shape does not give it back.

#include "shapes/FormePerso.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using ondara::FormePerso;

void verifier (bool condition)
{
    if (! condition)
        std::abort();
}

bool dans (float v, float bas, float haut)
{
    return v >= bas && v <= haut;
}

// Straightforward reading: every point kept, every record copied and handed to std::strtol, which
// stops at the copy's terminator or at an embedded NUL.
bool lireSimplement (const std::string& texte, FormePerso& destination)
{
    std::vector<FormePerso::Point> points;
    std::size_t position = 0;

    while (position < texte.size())
    {
        std::size_t fin = texte.find (';', position);
        if (fin == std::string::npos)
            fin = texte.size();
        if (fin == position)
            return false;

        const std::string record = texte.substr (position, fin - position);
        const char* debut = record.c_str();
        char* suite = nullptr;

        const long premier = std::strtol (debut, &suite, 10);
        if (suite == debut || *suite == '\0')
            return false;

        debut = suite;
        const long second = std::strtol (debut, &suite, 10);
        if (suite == debut)
            return false;

        long troisieme = 0;
        if (*suite != '\0')
        {
            debut = suite;
            const long v = std::strtol (debut, &suite, 10);
            if (suite != debut)
                troisieme = v;
        }

        points.push_back (
            { (float) premier / 10000.0f, (float) second / 10000.0f, (float) troisieme / 10000.0f });
        position = fin + 1;
    }

    if (points.size() < 2)
        return false;

    destination.points = points;
    destination.ranger();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    const std::string texte (reinterpret_cast<const char*> (donnees), taille);

    // Deliberately not normalised, so that any write into it shows.
    const FormePerso temoin = []
    {
        FormePerso f;
        f.points = { { 0.5f, 2.0f, -3.0f }, { 0.25f, 0.125f, 0.0f }, { 7.0f, -1.0f, 9.0f } };
        return f;
    }();

    FormePerso lue = temoin;
    const bool accepte = FormePerso::depuisTexte (texte, lue);

    FormePerso reference = temoin;
    verifier (lireSimplement (texte, reference) == accepte);

    if (! accepte)
    {
        verifier (lue == temoin);
        return 0;
    }

    verifier (lue == reference);

    const auto& p = lue.points;
    verifier (p.size() >= 2 && p.size() <= 32);
    verifier (p.front().x == 0.0f && p.back().x == 1.0f);

    for (std::size_t i = 0; i < p.size(); ++i)
    {
        verifier (dans (p[i].x, 0.0f, 1.0f) && dans (p[i].y, 0.0f, 1.0f) && dans (p[i].arrondi, -1.0f, 1.0f));
        if (i > 0)
            verifier (p[i - 1].x <= p[i].x);
    }

    for (int i = 0; i <= 64; ++i)
        verifier (dans (lue.valeur ((float) i / 64.0f), 0.0f, 1.0f));

    // Parsed values sit on the 1/10000 grid, so the written text reads back to the very same shape.
    const std::string ecrit = lue.versTexte();
    FormePerso relue;
    verifier (FormePerso::depuisTexte (ecrit, relue));
    verifier (relue == lue);
    verifier (relue.versTexte() == ecrit);

    return 0;
}
