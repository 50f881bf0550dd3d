#include "FormePerso.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ondara
{

const char* const NOMS_FORMES[7] = { "Classique", "Court", "Long", "Doux", "Rampe", "Porte", "Perso" };

namespace
{

constexpr std::size_t MAX_POINTS = 32;

// A NaN goes to the lower bound, so that sorting and evaluation only ever see ordered values.
float borner (float v, float bas, float haut) noexcept
{
    return v > bas ? (v < haut ? v : haut) : bas;
}

FormePerso::Point bornerPoint (FormePerso::Point p) noexcept
{
    p.x = borner (p.x, 0.0f, 1.0f);
    p.y = borner (p.y, 0.0f, 1.0f);
    p.arrondi = borner (p.arrondi, -1.0f, 1.0f);
    return p;
}

// Stable sort by x, then keep the first 31 points and the last one. Applying this to any prefix of a
// list of clamped points and then to the whole list keeps exactly the same points in the same order,
// which lets the parser bound its memory on very long texts.
void trierEtTronquer (std::vector<FormePerso::Point>& points)
{
    std::stable_sort (points.begin(),
                      points.end(),
                      [] (const FormePerso::Point& a, const FormePerso::Point& b) { return a.x < b.x; });

    if (points.size() > MAX_POINTS)
        points.erase (points.begin() + (std::ptrdiff_t) (MAX_POINTS - 1), points.end() - 1);
}

bool estBlanc (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Entier
{
    bool lu = false;
    long valeur = 0;
    const char* suite = nullptr;
};

// Base-10 std::strtol in the "C" locale, bounded by `fin` instead of a terminator: records are not
// NUL-terminated, and a NUL byte inside one is simply a character that is neither blank nor a digit,
// which stops a number exactly where strtol on a terminated copy would stop.
Entier lireEntier (const char* debut, const char* fin) noexcept
{
    Entier r;
    r.suite = debut; // like strtol, nothing is consumed when no digit is read

    const char* c = debut;
    while (c != fin && estBlanc (*c))
        ++c;

    bool negatif = false;
    if (c != fin && (*c == '+' || *c == '-'))
    {
        negatif = *c == '-';
        ++c;
    }

    if (c == fin || *c < '0' || *c > '9')
        return r;

    const unsigned long limite = negatif ? (unsigned long) LONG_MAX + 1ul : (unsigned long) LONG_MAX;
    unsigned long grandeur = 0;
    bool sature = false;

    for (; c != fin && *c >= '0' && *c <= '9'; ++c)
    {
        const auto chiffre = (unsigned long) (*c - '0');

        if (sature || grandeur > (limite - chiffre) / 10ul)
            sature = true;
        else
            grandeur = grandeur * 10ul + chiffre;
    }

    r.lu = true;
    r.suite = c;

    if (sature)
        r.valeur = negatif ? LONG_MIN : LONG_MAX;
    else if (negatif)
        r.valeur = grandeur == limite ? LONG_MIN : -(long) grandeur;
    else
        r.valeur = (long) grandeur;

    return r;
}

float depuisEntier (long v) noexcept
{
    return (float) v / 10000.0f;
}

void ecrireEntier (std::string& texte, float v)
{
    texte += std::to_string ((std::int32_t) std::lroundf (v * 10000.0f));
}

} // namespace

FormePerso FormePerso::depuisForme (int type)
{
    FormePerso f;

    switch (type)
    {
        case 1:
            f.points = {
                { 0.0f, 0.0f, 0.0f }, { 0.02f, 0.0f, 0.28f }, { 0.4f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }
            };
            break;

        case 2:
            f.points = { { 0.0f, 0.0f, 0.0f }, { 0.05f, 0.0f, 0.21f }, { 1.0f, 1.0f, 0.0f } };
            break;

        case 3:
            f.points = {
                { 0.0f, 0.0f, -0.263f }, { 0.425f, 0.5f, 0.263f }, { 0.85f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }
            };
            break;

        case 4:
            f.points = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
            break;

        case 5:
            f.points = {
                { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }
            };
            break;

        default:
            f.points = {
                { 0.0f, 0.0f, 0.0f }, { 0.03f, 0.0f, 0.38f }, { 0.75f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }
            };
            break;
    }

    return f;
}

const FormePerso FORME_DEFAUT = FormePerso::depuisForme (0);

void FormePerso::ranger()
{
    for (Point& p : points)
        p = bornerPoint (p);

    trierEtTronquer (points);

    if (points.size() >= 2)
    {
        points.front().x = 0.0f;
        points.back().x = 1.0f;
    }
    else
    {
        // Built afresh rather than copied from FORME_DEFAUT, which may not be constructed yet when
        // another translation unit normalises a shape during its own static initialisation.
        points = depuisForme (0).points;
    }
}

float FormePerso::valeur (float x) const noexcept
{
    const std::size_t n = points.size();

    if (n < 2)
        return 1.0f;

    std::size_t j = n - 2;
    for (std::size_t i = 0; i + 2 < n; ++i)
    {
        if (x < points[i + 1].x)
        {
            j = i;
            break;
        }
    }

    const Point& a = points[j];
    const Point& b = points[j + 1];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;

    // Clamped too, so that even a shape that was never normalised stays within [0, 1].
    if (dx <= 0.000001f)
        return borner (b.y, 0.0f, 1.0f);

    const float t = borner ((x - a.x) / dx, 0.0f, 1.0f);
    const float k = -6.0f * a.arrondi;

    float h = t;
    if (std::fabs (k) >= 0.001f)
    {
        // Mirrored on falling segments so that a positive arrondi always bows towards y = 1.
        const float kk = dy >= 0.0f ? k : -k;
        h = (std::exp (kk * t) - 1.0f) / (std::exp (kk) - 1.0f);
    }

    return borner (a.y + dy * h, 0.0f, 1.0f);
}

std::string FormePerso::versTexte() const
{
    std::string texte;
    texte.reserve (points.size() * 20);

    for (const Point& p : points)
    {
        if (! texte.empty())
            texte += ';';

        ecrireEntier (texte, p.x);
        texte += ' ';
        ecrireEntier (texte, p.y);
        texte += ' ';
        ecrireEntier (texte, p.arrondi);
    }

    return texte;
}

bool FormePerso::depuisTexte (const std::string& texte, FormePerso& destination)
{
    // The list is clamped point by point and thinned out with trierEtTronquer whenever it doubles the
    // maximum, so a text of millions of records needs no more than 2 * 32 points of memory while
    // still giving exactly what ranger() would give on the full list.
    std::vector<Point> lus;
    lus.reserve (2 * MAX_POINTS);

    const char* const base = texte.data();
    const std::size_t taille = texte.size();
    std::size_t position = 0;

    while (position < taille)
    {
        std::size_t finRecord = texte.find (';', position);
        if (finRecord == std::string::npos)
            finRecord = taille;

        if (finRecord == position)
            return false;

        const char* const fin = base + finRecord;

        const Entier premier = lireEntier (base + position, fin);
        if (! premier.lu || premier.suite == fin)
            return false;

        const Entier second = lireEntier (premier.suite, fin);
        if (! second.lu)
            return false;

        long troisieme = 0;
        if (second.suite != fin)
        {
            const Entier arrondi = lireEntier (second.suite, fin);
            if (arrondi.lu)
                troisieme = arrondi.valeur;
        }

        Point p;
        p.x = depuisEntier (premier.valeur);
        p.y = depuisEntier (second.valeur);
        p.arrondi = depuisEntier (troisieme);
        lus.push_back (bornerPoint (p));

        if (lus.size() >= 2 * MAX_POINTS)
            trierEtTronquer (lus);

        position = finRecord + 1;
    }

    if (lus.size() < 2)
        return false;

    FormePerso lue;
    lue.points = std::move (lus);
    lue.ranger();
    destination.points = std::move (lue.points);
    return true;
}

bool FormePerso::operator== (const FormePerso& autre) const noexcept
{
    if (points.size() != autre.points.size())
        return false;

    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Point& a = points[i];
        const Point& b = autre.points[i];

        if (a.x != b.x || a.y != b.y || a.arrondi != b.arrondi)
            return false;
    }

    return true;
}

} // namespace ondara
