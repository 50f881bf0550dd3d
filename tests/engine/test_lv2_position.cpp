// The musical position an LV2 host sends, as the LV2 entry point reads it when
// the position gives the bar and the beat in the bar but no time:beat.

#include "engine/Lv2Position.h"
#include "tests/commun/AtomesLv2.h"

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

using essai::Carte;
using essai::Sequence;
using P = Sequence::Propriete;

// Ardour's position: bar (Long), beat in the bar (Float), meter, tempo, frame, speed.
std::vector<P> positionArdour (double bar, double barBeat, double parMesure, double unite)
{
    return { { LV2_TIME__frame, LV2_ATOM__Long, 123456 },
             { LV2_TIME__speed, LV2_ATOM__Float, 1 },
             { LV2_TIME__barBeat, LV2_ATOM__Float, barBeat },
             { LV2_TIME__bar, LV2_ATOM__Long, bar },
             { LV2_TIME__beatUnit, LV2_ATOM__Int, unite },
             { LV2_TIME__beatsPerBar, LV2_ATOM__Float, parMesure },
             { LV2_TIME__beatsPerMinute, LV2_ATOM__Float, 120 } };
}

TEST (Lv2Position, NoiresDepuisLaMesure)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::vector<P>> positions;
        double attendu; // NaN: the wrapper's own reading stands
    };

    auto avecBeat = positionArdour (3, 1.5, 4, 4);
    avecBeat.push_back ({ LV2_TIME__beat, LV2_ATOM__Double, 13.5 });
    auto sansMesure = positionArdour (3, 1.5, 4, 4);
    sansMesure.erase (sansMesure.begin() + 5);

    const double nan = std::nan ("");
    const Cas cas[] = {
        { "4/4", { positionArdour (3, 1.5, 4, 4) }, 13.5 },
        { "6/8", { positionArdour (2, 3, 6, 8) }, 7.5 },
        { "debut", { positionArdour (0, 0, 4, 4) }, 0.0 },
        { "la derniere compte", { positionArdour (1, 0, 4, 4), positionArdour (5, 2.25, 3, 4) }, 17.25 },
        { "time:beat present", { avecBeat }, nan },
        { "sans temps par mesure", { sansMesure }, nan },
        { "unite nulle", { positionArdour (1, 0, 4, 0) }, nan },
        { "aucune position", {}, nan },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Carte carte;
        const auto carteLv2 = carte.lv2();
        const auto urids = ondara::lv2::lireUrids (carteLv2);
        Sequence s (carte);
        s.objet (LV2_PATCH_PREFIX "Set", { { LV2_PATCH_PREFIX "value", LV2_ATOM__Float, 3 } });

        for (const auto& p : c.positions)
            s.objet (LV2_TIME__Position, p);

        const double noire = ondara::lv2::noireDepuisMesure (s.lv2(), urids);

        if (std::isnan (c.attendu))
            EXPECT_TRUE (std::isnan (noire)) << noire;
        else
            EXPECT_DOUBLE_EQ (noire, c.attendu);
    }
}

// A sequence whose sizes run past its end is read no further than its end.
TEST (Lv2Position, SequenceMalFormee)
{
    Carte carte;
    const auto carteLv2 = carte.lv2();
    const auto urids = ondara::lv2::lireUrids (carteLv2);
    Sequence s (carte);
    s.objet (LV2_TIME__Position, positionArdour (3, 1.5, 4, 4));
    s.taille() -= 16;

    EXPECT_TRUE (std::isnan (ondara::lv2::noireDepuisMesure (s.lv2(), urids)));
    EXPECT_TRUE (std::isnan (ondara::lv2::noireDepuisMesure (nullptr, urids)));
}

} // namespace
