/*
 * Checks custom level shapes made of points (x, y, arrondi): the preset curves, evaluation at a
 * given x, normalisation by ranger, and the text form read by depuisTexte and written by
 * versTexte. The tests build a shape with forme or depuisForme, run one operation and compare the
 * result with values written out by hand. Most comparisons are exact to the last bit; a tolerance
 * appears where a curved or interpolated level is computed. The tests share no state, so they can
 * run in any order.
 */
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ondara
{
namespace
{

using Point = FormePerso::Point;

// Stores the points as given, without calling ranger, so tests can start from unsorted,
// out-of-range or too few points.
FormePerso forme (std::vector<Point> points)
{
    FormePerso f;
    f.points = std::move (points);
    return f;
}

// Same sampling as the engine's table: 1025 levels, x = i / 1024 in single precision.
std::array<float, 1025> cuire (const FormePerso& f)
{
    std::array<float, 1025> table{};
    // The step is exactly 2^-10, so each x is exact in single precision: i = 512 gives 0.5 and i =
    // 1024 gives 1. That is what lets the tests below compare table entries with EXPECT_EQ.
    for (int i = 0; i <= 1024; ++i)
        table[(std::size_t) i] = f.valeur (std::min (1.0f, (float) i * 0.0009765625f));
    return table;
}

void attendreMemesPoints (const FormePerso& obtenue, const std::vector<Point>& attendus)
{
    // The sizes must match before the loop indexes both lists. A failed ASSERT returns from this
    // helper alone; the calling test goes on.
    ASSERT_EQ (obtenue.points.size(), attendus.size());
    for (std::size_t i = 0; i < attendus.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        EXPECT_EQ (obtenue.points[i].x, attendus[i].x);
        EXPECT_EQ (obtenue.points[i].y, attendus[i].y);
        EXPECT_EQ (obtenue.points[i].arrondi, attendus[i].arrondi);
    }
}

// ---------------------------------------------------------------------------------------------
// Preset curves

struct CasCourbe
{
    int type;
    float x;
    float attendu;
    float tolerance; // 0: the branch must give the exact value
};

TEST (Courbe, BornesEtMilieuxDesFormes)
{
    // Each shape is tried at or beyond its two ends, where the level must be exactly 0 or 1. The
    // inner points of types 0 to 3 lie halfway along the rise: for type 0, 0.39 is midway between
    // 0.03 and 0.75, and 0.75 = 1 - 0.5^2. For type 2, 0.525 is midway between 0.05 and 1, and
    // 0.646447 = 1 - 0.5^1.5. Type 5 is a step that already gives 1 at x = 0.5.
    const CasCourbe cas[] = {
        { 0, 0.03f, 0.0f, 0.0f }, { 0, 0.75f, 1.0f, 0.0f }, { 0, 0.39f, 0.75f, 1e-6f },
        { 1, 0.02f, 0.0f, 0.0f }, { 1, 0.4f, 1.0f, 0.0f },  { 1, 0.21f, 0.692206f, 1e-5f },
        { 2, 0.05f, 0.0f, 0.0f }, { 2, 1.0f, 1.0f, 0.0f },  { 2, 0.525f, 0.646447f, 1e-5f },
        { 3, 0.0f, 0.0f, 0.0f },  { 3, 0.85f, 1.0f, 0.0f }, { 3, 0.425f, 0.5f, 1e-6f },
        { 3, 0.95f, 1.0f, 0.0f }, { 4, -0.2f, 0.0f, 0.0f }, { 4, 1.3f, 1.0f, 0.0f },
        { 4, 0.3f, 0.3f, 0.0f },  { 5, 0.5f, 1.0f, 0.0f },  { 5, 0.4999f, 0.0f, 0.0f },
        { 0, -1.0f, 0.0f, 0.0f }, { 1, 2.0f, 1.0f, 0.0f },
    };

    for (const CasCourbe& c : cas)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + " x " + std::to_string (c.x));
        if (c.tolerance == 0.0f)
            EXPECT_EQ (courbe (c.type, c.x), c.attendu);
        else
            EXPECT_NEAR (courbe (c.type, c.x), c.attendu, c.tolerance);
    }
}

TEST (Courbe, TypeInconnuSuitClassique)
{
    for (const int type : { -1, 6, 7, 100 })
    {
        // x runs from -0.05 to 1.05, so the fallback to type 0 is also compared beyond both ends.
        for (int i = -2; i <= 42; ++i)
        {
            const float x = (float) i * 0.025f;
            SCOPED_TRACE ("type " + std::to_string (type) + " x " + std::to_string (x));
            EXPECT_EQ (courbe (type, x), courbe (0, x));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Evaluation of a user shape

TEST (Valeur, CuissonDePorteCoupeAuMilieu)
{
    const auto table = cuire (FormePerso::depuisForme (5));

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE ("entree " + std::to_string (i));
        // Entry 512 is x = 0.5 exactly, where the shape has two points, one at level 0 and one at
        // level 1. The upper one must win there, while entry 511 is still 0.
        EXPECT_EQ (table[i], i < 512 ? 0.0f : 1.0f);
    }
}

TEST (Valeur, CuissonDeRampeEstExacte)
{
    const auto table = cuire (FormePerso::depuisForme (4));

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE ("entree " + std::to_string (i));
        // i / 1024 has an exact float value, so a straight segment from 0 to 1 must give back x
        // itself with no rounding error.
        EXPECT_EQ (table[i], (float) i / 1024.0f);
    }
}

// One segment from depart to arrivee, curved by arrondi, and the level expected at x = 0.5.
struct CasCourbure
{
    float depart;
    float arrivee;
    float arrondi;
    float milieu;
};

// A positive arrondi lifts the middle above the straight line whether the segment rises or falls,
// so k' is k on a rise and -k on a fall. With arrondi 0.5, k = -3 and the rise from 0 to 1 gives
// (e^-1.5 - 1) / (e^-3 - 1) = 0.817575. The fall from 1 to 0 uses k' = 3 and gives 1 - 0.182425,
// the same level. From 0.2 to 0.6 it becomes 0.2 + 0.4 * 0.817575 = 0.52703.
TEST (Valeur, ArrondiBombeVersLeHautDansLesDeuxSens)
{
    // Mid-segment levels of (e^(k't) - 1) / (e^k' - 1), k = -6 * arrondi.
    const CasCourbure cas[] = {
        { 0.0f, 1.0f, 1.0f, 0.952574f }, { 0.0f, 1.0f, -1.0f, 0.047426f }, { 0.0f, 1.0f, 0.5f, 0.817575f },
        { 1.0f, 0.0f, 0.5f, 0.817575f }, { 1.0f, 0.0f, -0.5f, 0.182425f }, { 1.0f, 0.0f, 1.0f, 0.952574f },
        { 0.2f, 0.6f, 0.5f, 0.52703f },
    };

    for (const CasCourbure& c : cas)
    {
        SCOPED_TRACE ("de " + std::to_string (c.depart) + " a " + std::to_string (c.arrivee) + " arrondi " +
                      std::to_string (c.arrondi));
        // The arrondi that bends a segment is the one of its first point.
        const FormePerso f = forme ({ { 0.0f, c.depart, c.arrondi }, { 1.0f, c.arrivee, 0.0f } });
        EXPECT_NEAR (f.valeur (0.5f), c.milieu, 1e-5f);
        // Both ends must be the points' own levels, with no trace of the exponentials' rounding.
        EXPECT_EQ (f.valeur (0.0f), c.depart);
        EXPECT_EQ (f.valeur (1.0f), c.arrivee);
    }
}

TEST (Valeur, ArrondiMinusculeResteDroit)
{
    // arrondi 0.0001 gives |k| = 0.0006, below the threshold: exactly the ramp.
    const auto droite = cuire (forme ({ { 0.0f, 0.0f, 0.0001f }, { 1.0f, 1.0f, 0.0f } }));
    // Compares all 1025 entries at once, with no tolerance.
    EXPECT_EQ (droite, cuire (FormePerso::depuisForme (4)));

    // arrondi 0.0002 gives |k| = 0.0012, already curved.
    EXPECT_GT (forme ({ { 0.0f, 0.0f, 0.0002f }, { 1.0f, 1.0f, 0.0f } }).valeur (0.5f), 0.5f);
}

// Without two points there is no segment to follow, so the level is 1; the lone point's own 0.2 is
// not used.
TEST (Valeur, MoinsDeDeuxPointsDonneUn)
{
    EXPECT_EQ (FormePerso().valeur (0.3f), 1.0f);
    EXPECT_EQ (forme ({ { 0.0f, 0.2f, 0.0f } }).valeur (0.3f), 1.0f);
}

TEST (Valeur, PointPartageParDeuxSegmentsAppartientAuSuivant)
{
    const FormePerso f =
        forme ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 0.75f, 0.2f, 0.0f }, { 1.0f, 0.6f, 0.0f } });
    EXPECT_EQ (f.valeur (0.5f), 1.0f);
    EXPECT_EQ (f.valeur (0.75f), 0.2f);
    EXPECT_EQ (f.valeur (1.0f), 0.6f);
    EXPECT_NEAR (f.valeur (0.625f), 0.6f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Normalisation

TEST (Ranger, QuarantePointsGardentLesTrenteEtUnPremiersEtLeDernier)
{
    // x = i / 40 given in a scrambled order; y identifies each point.
    FormePerso f;
    for (int i = 0; i < 40; ++i)
    {
        // 17 and 40 have no common factor, so each rank from 0 to 39 comes up exactly once: 0, 17,
        // 34, 11 and so on.
        const int rang = (i * 17) % 40;
        f.points.push_back ({ (float) rang / 40.0f, (float) rang / 100.0f, 0.0f });
    }

    f.ranger();

    // 32 points are kept: ranks 0 to 30 and the last one, so the shape keeps its final level and
    // loses ranks 31 to 38.
    std::vector<Point> attendus;
    for (int rang = 0; rang < 31; ++rang)
        attendus.push_back ({ (float) rang / 40.0f, (float) rang / 100.0f, 0.0f });
    // Rank 39 had x = 0.975; as last point it is moved to x = 1 and keeps its y of 0.39.
    attendus.push_back ({ 1.0f, 0.39f, 0.0f });
    attendus.front().x = 0.0f;

    attendreMemesPoints (f, attendus);
}

// With fewer than two points the whole shape is replaced, the single point included.
TEST (Ranger, TropPeuDePointsDonneLaFormeParDefaut)
{
    FormePerso un = forme ({ { 0.4f, 0.3f, 0.2f } });
    un.ranger();
    EXPECT_EQ (un, FORME_DEFAUT);

    FormePerso vide;
    vide.ranger();
    EXPECT_EQ (vide, FORME_DEFAUT);
}

// The two points at x = 0.2 must stay in the order given, since the first of them is moved to 0
// and the other stays at 0.2. A sort that swapped equal x would give another shape.
TEST (Ranger, XEgauxGardentLeurOrdreEtLesBoutsSontDeplaces)
{
    FormePerso f = forme ({ { 0.7f, 0.9f, 0.1f }, { 0.2f, 0.3f, 0.2f }, { 0.2f, 0.8f, 0.3f } });
    f.ranger();
    attendreMemesPoints (f, { { 0.0f, 0.3f, 0.2f }, { 0.2f, 0.8f, 0.3f }, { 1.0f, 0.9f, 0.1f } });
}

// Moving the ends to 0 and 1 changes x alone; y and arrondi stay with their point.
TEST (Ranger, PremierPointDeplaceVersZero)
{
    FormePerso f = forme ({ { 0.3f, 0.4f, 0.5f }, { 0.6f, 1.0f, 0.0f } });
    f.ranger();
    attendreMemesPoints (f, { { 0.0f, 0.4f, 0.5f }, { 1.0f, 1.0f, 0.0f } });
}

// x and y are limited to 0..1 and arrondi to -1..1. The point at -0.5 becomes the first and the
// one at 1.5 the last.
TEST (Ranger, ValeursHorsPlageBornees)
{
    FormePerso f = forme ({ { 1.5f, 0.5f, 0.0f }, { -0.5f, 2.0f, 3.0f }, { 0.5f, -1.0f, -4.0f } });
    f.ranger();
    attendreMemesPoints (f, { { 0.0f, 1.0f, 1.0f }, { 0.5f, 0.0f, -1.0f }, { 1.0f, 0.5f, 0.0f } });
}

// Presets must come through ranger unchanged, including the two points that type 5 has at x = 0.5.
// Numbers outside 0..5 give the default shape.
TEST (Ranger, FormesToutesFaitesDejaRangees)
{
    for (int type = 0; type <= 5; ++type)
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        FormePerso f = FormePerso::depuisForme (type);
        f.ranger();
        EXPECT_EQ (f, FormePerso::depuisForme (type));
    }

    for (const int type : { -1, 6, 99 })
        EXPECT_EQ (FormePerso::depuisForme (type), FORME_DEFAUT);
}

// ---------------------------------------------------------------------------------------------
// Text format

struct CasTexte
{
    const char* nom;
    // A std::string and not a char pointer, because some cases contain NUL characters.
    std::string texte;
    bool accepte;
    // Read only when the text is accepted.
    std::vector<Point> attendus;
};

std::vector<CasTexte> casTexte()
{
    const std::vector<Point> rampe = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    using namespace std::string_literals;

    // Records are separated by semicolons and hold whole numbers in ten-thousandths; the third may
    // be missing and then counts as 0. A record without two readable numbers refuses the whole
    // text. Accepted points are compared after normalisation: "5000 0 0;2000 10000 0" is sorted,
    // then its ends move to 0 and 1. A NUL stops the reading of its record, so "0 0\0 7000" keeps
    // arrondi 0. The s suffix keeps such a literal from being cut at its first NUL.
    return {
        { "sans troisieme entier", "0 0;10000 10000", true, rampe },
        { "point-virgule final", "0 0 0;10000 10000 0;", true, rampe },
        { "point-virgule initial", ";0 0 0;10000 10000 0", false, {} },
        { "deux points-virgules", "0 0 0;;10000 10000 0", false, {} },
        { "un seul enregistrement", "0 0 0", false, {} },
        { "texte vide", "", false, {} },
        { "virgules", "0,0,0;10000,10000,0", false, {} },
        { "blancs", " 0  0 0 ;\t10000 10000 0", true, rampe },
        { "reste ignore",
          "0 0 5000 99 junk;10000 10000 0",
          true,
          { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.0f } } },
        { "arrondi illisible", "0 0 x;10000 10000 0", true, rampe },
        { "tri et bouts", "5000 0 0;2000 10000 0", true, { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } },
        { "hors plage bornee", "20000 -5 0;0 5000 0", true, { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } } },
        { "saturation",
          "99999999999999999999999 5000 0;-99999999999999999999999 2500 0",
          true,
          { { 0.0f, 0.25f, 0.0f }, { 1.0f, 0.5f, 0.0f } } },
        { "signes",
          "+0 +5000 -2630;10000 10000 +2500",
          true,
          { { 0.0f, 0.5f, -0.263f }, { 1.0f, 1.0f, 0.25f } } },
        { "rien apres le premier entier", "0;10000 10000 0", false, {} },
        { "blanc seul apres le premier entier", "0 ;10000 10000 0", false, {} },
        { "signe sans chiffre", "- 5 0 0;10000 10000 0", false, {} },
        { "blanc apres le deuxieme entier", "0 0 ;10000 10000 0", true, rampe },
        { "NUL apres le premier entier", "0\0 0 0;10000 10000 0"s, false, {} },
        { "NUL apres le deuxieme entier", "0 0\0 7000;10000 10000 0"s, true, rampe },
        { "NUL apres le troisieme entier",
          "0 0 7000\0;10000 10000 0"s,
          true,
          { { 0.0f, 0.0f, 0.7f }, { 1.0f, 1.0f, 0.0f } } },
    };
}

TEST (Texte, LectureDesCas)
{
    const FormePerso porte = FormePerso::depuisForme (5);

    for (const CasTexte& c : casTexte())
    {
        SCOPED_TRACE (c.nom);
        // Starts as a known shape, so a refused text can be shown to leave the destination
        // untouched.
        FormePerso destination = porte;
        const bool accepte = FormePerso::depuisTexte (c.texte, destination);

        ASSERT_EQ (accepte, c.accepte);
        if (accepte)
            attendreMemesPoints (destination, c.attendus);
        else
            EXPECT_EQ (destination, porte);
    }
}

TEST (Texte, TresLongTexteCommeRangerSurTousLesPoints)
{
    // Many records with repeated and out-of-range x, so that ties and clamping decide which points are kept.
    FormePerso directe;
    std::string texte;
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same records on each
    // run.
    std::uint32_t graine = 12345;

    for (int i = 0; i < 5000; ++i)
    {
        graine = graine * 1664525u + 1013904223u;
        const int x = (int) (graine >> 16) % 60 * 250 - 1000; // -1000 .. 13750 in steps of 250
        // i stays below 10001, so y differs for each record and shows which of the many points
        // sharing an x was kept.
        const int y = i % 10001;
        const int arrondi = (int) (graine >> 8) % 20001 - 10000;

        if (! texte.empty())
            texte += ';';
        texte += std::to_string (x) + " " + std::to_string (y) + " " + std::to_string (arrondi);
        directe.points.push_back ({ (float) x / 10000.0f, (float) y / 10000.0f, (float) arrondi / 10000.0f });
    }
    directe.ranger();

    FormePerso lue;
    ASSERT_TRUE (FormePerso::depuisTexte (texte, lue));
    EXPECT_EQ (lue, directe);

    // A bad record at the very end still refuses everything.
    const FormePerso avant = lue;
    // The fault comes after 5000 good records, so the reader has to check the text to its end
    // before it changes the destination.
    EXPECT_FALSE (FormePerso::depuisTexte (texte + ";junk", lue));
    EXPECT_EQ (lue, avant);
}

struct CasEcriture
{
    int type;
    const char* texte;
};

// The presets' figures are whole ten-thousandths, so the text loses nothing and reading it back
// must give an equal shape. "300 0 3800" stands for x 0.03, y 0 and arrondi 0.38.
TEST (Texte, EcritureDesFormesToutesFaites)
{
    const CasEcriture cas[] = {
        { 0, "0 0 0;300 0 3800;7500 10000 0;10000 10000 0" },
        { 1, "0 0 0;200 0 2800;4000 10000 0;10000 10000 0" },
        { 2, "0 0 0;500 0 2100;10000 10000 0" },
        { 3, "0 0 -2630;4250 5000 2630;8500 10000 0;10000 10000 0" },
        { 4, "0 0 0;10000 10000 0" },
        { 5, "0 0 0;5000 0 0;5000 10000 0;10000 10000 0" },
    };

    for (const CasEcriture& c : cas)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type));
        const FormePerso f = FormePerso::depuisForme (c.type);
        EXPECT_EQ (f.versTexte(), c.texte);

        FormePerso relue;
        ASSERT_TRUE (FormePerso::depuisTexte (c.texte, relue));
        EXPECT_EQ (relue, f);
    }

    EXPECT_EQ (FORME_DEFAUT.versTexte(), cas[0].texte);
    // An empty shape writes an empty text, which depuisTexte refuses.
    EXPECT_EQ (FormePerso().versTexte(), "");
}

TEST (Texte, DemisArrondisLoinDeZero)
{
    const float quart = 0.00025f;
    // 0.00025 has no exact float value, so the test first makes sure that the product is a true
    // tie; otherwise it would say nothing about ties.
    ASSERT_EQ (quart * 10000.0f, 2.5f);
    ASSERT_EQ (-quart * 10000.0f, -2.5f);

    // 2.5 must become 3 and -2.5 must become -3; rounding ties to even would give 2 and -2.
    EXPECT_EQ (forme ({ { quart, quart, -quart } }).versTexte(), "3 3 -3");
}

TEST (Texte, EcrireLireEcrireDonneLeMemeTexte)
{
    const FormePerso f = forme ({ { 0.0f, 0.123456f, -0.987654f },
                                  { 0.33333f, 0.5f, 0.00004f },
                                  { 0.33333f, 0.99994f, -0.00005f },
                                  { 1.0f, 0.7f, 0.0f } });

    const std::string texte = f.versTexte();
    // 1234.56 rounds to 1235, 0.4 to 0, 9999.4 to 9999 and the tie -0.5 to -1. The two points at
    // 3333 keep their order.
    EXPECT_EQ (texte, "0 1235 -9877;3333 5000 0;3333 9999 -1;10000 7000 0");

    FormePerso relue;
    ASSERT_TRUE (FormePerso::depuisTexte (texte, relue));
    // The first writing has already rounded the points, so the texts are compared and not the
    // shapes.
    EXPECT_EQ (relue.versTexte(), texte);
}

} // namespace
} // namespace ondara
