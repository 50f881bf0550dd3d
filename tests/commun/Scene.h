#pragma once

// A short deterministic scene for comparing the plug-in as loaded by a host with
// the processor driven directly: the same input, the same settings, the same
// block size. Framework-free so that both sides compile it alike.

#include <cmath>
#include <cstdint>
#include <vector>

namespace scene
{

constexpr double TAUX = 48000.0;
constexpr int BLOC = 512;
constexpr int BLOCS = 120;

// Real values of the ten parameters, in the host's order.
struct Reglage
{
    const char* nom;
    float valeurs[10];
};

inline const Reglage REGLAGES[] = {
    // quantite forme vitesse ternaire mode seuil ecoute bande bas haut
    { "tempo-bande", { 70, 1, 3, 0, 0, -24, 0, 1, 150, 2000 } },
    { "sidechain-kick", { 100, 5, 2, 1, 1, -30, 0, 0, 20, 150 } },
    { "sidechain-autre-bande", { 85, 2, 1, 0, 1, -40, 1, 1, 400, 20000 } },
};

// Channel c (0, 1 main; 2, 3 side-chain) of the whole scene.
inline std::vector<float> canal (int c)
{
    std::vector<float> v ((size_t) (BLOC * BLOCS));
    uint32_t alea = 2024u + (uint32_t) c;

    for (size_t i = 0; i < v.size(); ++i)
    {
        alea = alea * 1664525u + 1013904223u;
        const double t = (double) i / TAUX;
        const double bruit = (double) (alea >> 8) / 16777216.0 - 0.5;

        if (c < 2)
        {
            v[i] =
                (float) (0.3 * std::sin (2.0 * 3.14159265358979 * (c == 0 ? 55.0 : 82.0) * t) + 0.05 * bruit);
        }
        else
        {
            const double d = std::fmod (t, 0.41);
            v[i] = (float) (0.8 * std::sin (2.0 * 3.14159265358979 * 58.0 * d) * std::exp (-d / 0.05) +
                            0.01 * bruit);
        }
    }

    return v;
}

} // namespace scene
