#include "Nombre.h"

#include <cfloat>
#include <cmath>

namespace ondara
{

namespace
{

bool chiffre (char c)
{
    return c >= '0' && c <= '9';
}

bool blanc (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the number that starts at debut ends, or nullptr when there is none:
// a sign, digits with at most one point, an exponent of one to three digits.
const char* finDuNombre (const char* debut)
{
    auto* c = debut;

    if (*c == '+' || *c == '-')
        ++c;

    int chiffres = 0;
    bool point = false;

    for (;; ++c)
    {
        if (chiffre (*c))
            ++chiffres;
        else if (*c == '.' && ! point)
            point = true;
        else
            break;
    }

    if (chiffres == 0)
        return nullptr;

    if (*c == 'e' || *c == 'E')
    {
        ++c;

        if (*c == '+' || *c == '-')
            ++c;

        int exposant = 0;

        for (; chiffre (*c); ++c)
            ++exposant;

        if (exposant == 0 || exposant > 3)
            return nullptr;
    }

    return c;
}

} // namespace

std::optional<float> lireNombre (const juce::String& texte)
{
    const char* c = texte.toRawUTF8();

    while (blanc (*c))
        ++c;

    const char* fin = finDuNombre (c);

    if (fin == nullptr || fin - c > NOMBRE_LONGUEUR_MAX)
        return std::nullopt;

    for (auto* reste = fin; *reste != 0; ++reste)
        if (! blanc (*reste))
            return std::nullopt;

    // Now bounded, the text goes to JUCE's reader, which is the one the
    // framework itself uses on these values afterwards.
    const double valeur = juce::String (c, (size_t) (fin - c)).getDoubleValue();

    if (! std::isfinite (valeur) || std::abs (valeur) > (double) FLT_MAX)
        return std::nullopt;

    return (float) valeur;
}

} // namespace ondara
