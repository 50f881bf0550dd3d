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

// Sizes near 2^32 from the host: added to a header's size in 32 bits they wrap to
// nothing (the walk never moved on) or to a few bytes (a value read past the end).
// The walk stops at them; what came before them still counts.
TEST (Lv2Position, TaillesProchesDe2Puissance32)
{
    Carte carte;
    const auto carteLv2 = carte.lv2();
    const auto urids = ondara::lv2::lireUrids (carteLv2);

    // Offsets in the sequence: the event's body size, then the object's first and
    // last property value sizes (each property of positionArdour takes 24 bytes).
    constexpr size_t EVENEMENT = 24, PREMIERE = 48, DERNIERE = PREMIERE + 6 * 24;

    const struct
    {
        const char* nom;
        size_t position;
        uint32_t taille;
        bool lue;
    } cas[] = {
        { "evenement, retour a zero", EVENEMENT, 0xFFFFFFF0u, false },
        { "premiere propriete, retour a zero", PREMIERE, 0xFFFFFFF0u, false },
        { "derniere propriete, retour a un octet", DERNIERE, 0xFFFFFFF1u, true },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Sequence s (carte);
        s.objet (LV2_TIME__Position, positionArdour (3, 1.5, 4, 4));
        auto* octets = reinterpret_cast<uint8_t*> (const_cast<LV2_Atom_Sequence*> (s.lv2()));
        std::memcpy (octets + c.position, &c.taille, sizeof c.taille);

        const double noire = ondara::lv2::noireDepuisMesure (s.lv2(), urids);

        if (c.lue)
            EXPECT_DOUBLE_EQ (noire, 13.5);
        else
            EXPECT_TRUE (std::isnan (noire));
    }
}

} // namespace
