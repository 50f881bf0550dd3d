#pragma once

// Drives ondara::Moteur the way the processor does: one call per block, block sizes
// taken in turn from a list (1 and 0 included), a host transport that advances with the
// audio, and every call counted for heap allocations.

#include "engine/Moteur.h"
#include "tests/commun/CompteurAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace banc
{

using Canal = std::vector<float>;
using Canaux = std::vector<Canal>;

constexpr double PI = 3.14159265358979323846;

// What the host's play head says; the position moves on only while playing.
struct Transport
{
    bool presente = false;
    double tempo = 120.0;
    double noire = 0.0;
    bool enLecture = false;
    bool noireConnue = true;
    bool positionEntendue = false;

    ondara::InfosHote lire() const
    {
        ondara::InfosHote h;
        h.presente = presente;
        h.tempo = tempo;
        h.noire = noireConnue ? noire : 0.0;
        h.enLecture = enLecture;
        h.noireConnue = noireConnue;
        h.positionEntendue = positionEntendue;
        return h;
    }

    void avancer (int n, double taux)
    {
        if (presente && enLecture)
            noire += (double) n * tempo / 60.0 / taux;
    }
};

inline ondara::Reglages reglagesSidechain (bool kick)
{
    ondara::Reglages r;
    r.mode = 1.0f;
    r.ecoute = kick ? 0.0f : 1.0f;
    return r;
}

class Banc
{
public:
    explicit Banc (double tauxDonne = 44100.0) : taux (tauxDonne) { moteur.preparer (taux); }

    double taux;
    ondara::Moteur moteur;
    ondara::Reglages reglages;
    Transport hote;
    std::vector<int> tailles{ 512, 1, 0, 97, 2048, 64, 3, 1024, 0, 333, 1 };
    std::size_t allocations = 0;

    // One engine call on samples [debut, debut + n) of every channel.
    void bloc (Canaux& principal, const Canaux& lateral, std::size_t debut, int n)
    {
        float* p[2] = {};
        const float* l[2] = {};

        for (std::size_t c = 0; c < principal.size() && c < 2; ++c)
            p[c] = principal[c].data() + debut;

        for (std::size_t c = 0; c < lateral.size() && c < 2; ++c)
            l[c] = lateral[c].data() + debut;

        const ondara::InfosHote h = hote.lire();
        {
            const essai::CompteAllocations compte;
            moteur.traiter (p, (int) principal.size(), l, (int) lateral.size(), n, h, reglages);
            allocations += compte.nombre();
        }
        hote.avancer (n, taux);
    }

    // Plays [debut, fin) in blocks of the sizes in turn; `apres` sees the end of each block.
    void jouer (Canaux& principal,
                const Canaux& lateral = {},
                std::size_t debut = 0,
                std::size_t fin = std::numeric_limits<std::size_t>::max(),
                const std::function<void (std::size_t)>& apres = {})
    {
        fin = std::min (fin, principal[0].size());

        for (std::size_t i = debut; i < fin;)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) tailles[prochaine], fin - i);
            prochaine = (prochaine + 1) % tailles.size();
            bloc (principal, lateral, i, n);
            i += (std::size_t) n;

            if (apres)
                apres (i);
        }
    }

    // Gain per sample seen on a constant input of 1 (valid once the look-ahead is full).
    Canal gains (std::size_t n, const Canaux& lateral = {})
    {
        Canaux un{ Canal (n, 1.0f) };
        jouer (un, lateral);
        return un[0];
    }

private:
    std::size_t prochaine = 0;
};

// Test names taken from the `nom` field of a table of cases.
struct NomDuCas
{
    template <typename Cas>
    std::string operator() (const ::testing::TestParamInfo<Cas>& p) const
    {
        return p.param.nom;
    }
};

inline Canal sinus (std::size_t n, double f, double taux, double amplitude = 1.0, double phase = 0.0)
{
    Canal v (n);

    for (std::size_t i = 0; i < n; ++i)
        v[i] = (float) (amplitude * std::sin (2.0 * PI * f * (double) i / taux + phase));

    return v;
}

inline Canal bruit (std::size_t n, unsigned graine, float amplitude = 0.5f)
{
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> loi (-amplitude, amplitude);
    Canal v (n);

    for (auto& x : v)
        x = loi (gen);

    return v;
}

// Adds a kick-like burst: a low sine under an exponential decay, starting at `debut`.
inline void ajouterCoup (Canal& v,
                         std::size_t debut,
                         double taux,
                         double amplitude = 0.8,
                         double f = 50.0,
                         double decroissance = 0.015)
{
    const std::size_t n = std::min (v.size(), debut + (std::size_t) (0.3 * taux));

    for (std::size_t i = debut; i < n; ++i)
    {
        const double t = (double) (i - debut) / taux;
        v[i] += (float) (amplitude * std::sin (2.0 * PI * f * t) * std::exp (-t / decroissance));
    }
}

// Samples where a gain curve falls below `seuil` after having been at or above it.
inline std::vector<std::size_t> debutsCreux (const Canal& g, std::size_t depuis, float seuil = 0.999f)
{
    std::vector<std::size_t> debuts;

    for (std::size_t i = std::max<std::size_t> (depuis, 1); i < g.size(); ++i)
        if (g[i] < seuil && g[i - 1] >= seuil)
            debuts.push_back (i);

    return debuts;
}

// Amplitude of the component at f (a whole number of cycles over the window).
inline double amplitude (const Canal& v, std::size_t debut, std::size_t n, double f, double taux)
{
    double re = 0.0;
    double im = 0.0;

    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 2.0 * PI * f * (double) (debut + i) / taux;
        re += (double) v[debut + i] * std::cos (w);
        im += (double) v[debut + i] * std::sin (w);
    }

    return 2.0 * std::sqrt (re * re + im * im) / (double) n;
}

} // namespace banc
