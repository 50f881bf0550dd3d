// The musical position an LV2 host sends, as the LV2 entry point reads it when
// the position gives the bar and the beat in the bar but no time:beat.

#include "engine/Lv2Position.h"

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

struct Carte
{
    std::map<std::string, LV2_URID> urids;

    static LV2_URID associer (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& m = static_cast<Carte*> (h)->urids;
        return m.emplace (uri, (LV2_URID) m.size() + 1).first->second;
    }

    LV2_URID operator() (const char* uri) { return associer (this, uri); }
    LV2_URID_Map lv2() { return { this, associer }; }
};

// Builds an atom sequence by hand, 8-byte padded as hosts write it.
class Sequence
{
public:
    explicit Sequence (Carte& c) : carte (c)
    {
        ecrire (LV2_Atom_Sequence{ { 0, carte (LV2_ATOM__Sequence) }, { 0, 0 } });
    }

    struct Propriete
    {
        const char* cle;
        const char* type; // LV2_ATOM__Float...
        double valeur;
    };

    void objet (const char* otype, const std::vector<Propriete>& proprietes)
    {
        const size_t debut = octets.size();
        ecrire (LV2_Atom_Event{ { 0 }, { 0, carte (LV2_ATOM__Object) } });
        const size_t corps = octets.size();
        ecrire (LV2_Atom_Object_Body{ 0, carte (otype) });

        for (const auto& p : proprietes)
        {
            const std::string type = p.type;
            LV2_Atom_Property_Body tete{ carte (p.cle), 0, { 0, carte (p.type) } };

            if (type == LV2_ATOM__Float)
                valeur (tete, (float) p.valeur);
            else if (type == LV2_ATOM__Double)
                valeur (tete, p.valeur);
            else if (type == LV2_ATOM__Long)
                valeur (tete, (int64_t) p.valeur);
            else
                valeur (tete, (int32_t) p.valeur);
        }

        auto* evenement = reinterpret_cast<LV2_Atom_Event*> (octets.data() + debut);
        evenement->body.size = (uint32_t) (octets.size() - corps);
        taille() = (uint32_t) (octets.size() - sizeof (LV2_Atom));
    }

    const LV2_Atom_Sequence* lv2() const
    {
        return reinterpret_cast<const LV2_Atom_Sequence*> (octets.data());
    }
    uint32_t& taille() { return reinterpret_cast<LV2_Atom_Sequence*> (octets.data())->atom.size; }

private:
    template <typename T>
    void ecrire (const T& t)
    {
        const auto n = octets.size();
        octets.resize (n + ((sizeof (T) + 7) & ~size_t (7)), 0);
        std::memcpy (octets.data() + n, &t, sizeof (T));
    }

    template <typename T>
    void valeur (LV2_Atom_Property_Body tete, T v)
    {
        tete.value.size = sizeof (T);
        const auto n = octets.size();
        octets.resize (n + ((sizeof tete + sizeof (T) + 7) & ~size_t (7)), 0);
        std::memcpy (octets.data() + n, &tete, sizeof tete);
        std::memcpy (octets.data() + n + sizeof tete, &v, sizeof (T));
    }

    Carte& carte;
    std::vector<uint8_t, std::allocator<uint8_t>> octets;
};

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
