/*
 * Builds an LV2 event sequence in a growing byte buffer, for a test to pass on as a host would. A
 * Sequence borrows a Carte to number its URIs, writes the sequence header on construction, then
 * appends one event per call to objet(). Sizes are patched in once the bytes are there, and growth
 * can move the buffer, so take lv2() after the last object.
 */
#pragma once

// LV2 atoms built by hand for the tests, as hosts write them: a URID map and an
// atom sequence of objects (time:Position, patch:Set), 8-byte padded.

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace essai
{

struct Carte
{
    std::map<std::string, LV2_URID> urids;

    static LV2_URID associer (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& m = static_cast<Carte*> (h)->urids;
        // emplace leaves a known URI's number alone; a new one gets size + 1, so numbering starts
        // at 1 and 0 stays free, as LV2 reserves it.
        return m.emplace (uri, (LV2_URID) m.size() + 1).first->second;
    }

    LV2_URID operator() (const char* uri) { return associer (this, uri); }
    // The map holds a pointer to this Carte, which must stay in place while the map is used.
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

        // Found again from its offset, since the writes above may have reallocated the buffer. One
        // Float property gives a body of 8 + 24 = 32 bytes.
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
        // A 16-byte property header and a 4-byte float make 20, rounded up to 24.
        octets.resize (n + ((sizeof tete + sizeof (T) + 7) & ~size_t (7)), 0);
        std::memcpy (octets.data() + n, &tete, sizeof tete);
        std::memcpy (octets.data() + n + sizeof tete, &v, sizeof (T));
    }

    Carte& carte;
    std::vector<uint8_t> octets;
};

} // namespace essai
