#include "Lv2Position.h"

#include <lv2/time/time.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ondara::lv2
{

namespace
{

// Atoms are padded to 8 bytes. Lengths are worked out in 64 bits: a size near
// 2^32 from the host would wrap a 32-bit sum to a few bytes, or to none, and the
// walk would read past the buffer or never move on.
constexpr uint64_t arrondi8 (uint64_t n)
{
    return (n + 7u) & ~(uint64_t) 7u;
}

bool lireNombre (const LV2_Atom* atome, const UridsTemps& u, double& valeur) noexcept
{
    if (atome == nullptr)
        return false;

    const auto* corps = reinterpret_cast<const uint8_t*> (atome + 1);

    if (atome->type == u.double_ && atome->size >= sizeof (double))
    {
        double v;
        std::memcpy (&v, corps, sizeof v);
        valeur = v;
    }
    else if (atome->type == u.flottant && atome->size >= sizeof (float))
    {
        float v;
        std::memcpy (&v, corps, sizeof v);
        valeur = (double) v;
    }
    else if (atome->type == u.long_ && atome->size >= sizeof (int64_t))
    {
        int64_t v;
        std::memcpy (&v, corps, sizeof v);
        valeur = (double) v;
    }
    else if (atome->type == u.entier && atome->size >= sizeof (int32_t))
    {
        int32_t v;
        std::memcpy (&v, corps, sizeof v);
        valeur = (double) v;
    }
    else
    {
        return false;
    }

    return std::isfinite (valeur);
}

// Quarter notes of one time:Position object (its body of `taille` bytes after the
// object header), or NaN.
double lirePosition (const LV2_Atom_Object_Body* objet, uint32_t taille, const UridsTemps& u) noexcept
{
    const LV2_Atom *beat = nullptr, *bar = nullptr, *barBeat = nullptr, *parMesure = nullptr,
                   *unite = nullptr;
    const auto* debut = reinterpret_cast<const uint8_t*> (objet + 1);
    const auto* fin = reinterpret_cast<const uint8_t*> (objet) + taille;

    for (auto* p = debut; p + sizeof (LV2_Atom_Property_Body) <= fin;)
    {
        const auto* propriete = reinterpret_cast<const LV2_Atom_Property_Body*> (p);
        const auto longueur = (uint64_t) sizeof (LV2_Atom_Property_Body) + propriete->value.size;

        if (longueur > (uint64_t) (fin - p))
            break;

        const LV2_Atom* valeur = &propriete->value;

        if (propriete->key == u.beat)
            beat = valeur;
        else if (propriete->key == u.bar)
            bar = valeur;
        else if (propriete->key == u.barBeat)
            barBeat = valeur;
        else if (propriete->key == u.beatsPerBar)
            parMesure = valeur;
        else if (propriete->key == u.beatUnit)
            unite = valeur;

        p += arrondi8 (longueur);
    }

    double mesure = 0.0, temps = 0.0, tempsParMesure = 0.0, valeurTemps = 0.0;

    // A position with time:beat is the wrapper's to read.
    if (beat != nullptr || ! lireNombre (bar, u, mesure) || ! lireNombre (barBeat, u, temps) ||
        ! lireNombre (parMesure, u, tempsParMesure) || ! lireNombre (unite, u, valeurTemps) ||
        valeurTemps <= 0.0)
        return std::numeric_limits<double>::quiet_NaN();

    // Bars count from 0; beats count in the meter's note value, of which a quarter
    // note holds 4 / beatUnit.
    return (mesure * tempsParMesure + temps) * 4.0 / valeurTemps;
}

} // namespace

UridsTemps lireUrids (const LV2_URID_Map& carte)
{
    const auto m = [&] (const char* uri) { return carte.map (carte.handle, uri); };

    return { m (LV2_ATOM__Object), m (LV2_ATOM__Blank),   m (LV2_TIME__Position),    m (LV2_TIME__beat),
             m (LV2_TIME__bar),    m (LV2_TIME__barBeat), m (LV2_TIME__beatsPerBar), m (LV2_TIME__beatUnit),
             m (LV2_ATOM__Int),    m (LV2_ATOM__Long),    m (LV2_ATOM__Float),       m (LV2_ATOM__Double) };
}

double noireDepuisMesure (const LV2_Atom_Sequence* sequence, const UridsTemps& u) noexcept
{
    double noire = std::numeric_limits<double>::quiet_NaN();

    if (sequence == nullptr || sequence->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return noire;

    const auto* debut = reinterpret_cast<const uint8_t*> (&sequence->body + 1);
    const auto* fin = reinterpret_cast<const uint8_t*> (&sequence->body) + sequence->atom.size;

    for (auto* p = debut; p + sizeof (LV2_Atom_Event) <= fin;)
    {
        const auto* evenement = reinterpret_cast<const LV2_Atom_Event*> (p);
        const auto longueur = (uint64_t) sizeof (LV2_Atom_Event) + evenement->body.size;

        if (longueur > (uint64_t) (fin - p))
            break;

        // The latest position of the block wins, as in the wrapper.
        if ((evenement->body.type == u.objet || evenement->body.type == u.blank) &&
            evenement->body.size >= sizeof (LV2_Atom_Object_Body))
        {
            const auto* objet = reinterpret_cast<const LV2_Atom_Object_Body*> (&evenement->body + 1);

            if (objet->otype == u.position)
                noire = lirePosition (objet, evenement->body.size, u);
        }

        p += arrondi8 (longueur);
    }

    return noire;
}

} // namespace ondara::lv2
