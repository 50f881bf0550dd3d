/*
 * Reduces a stream of audio blocks to per-column extremes for a picture. Each add method passes a
 * block's position to parColonne, which cuts it at column edges and hands the pieces to a lambda
 * that widens that column's ranges. Because columns only accumulate minimums and maximums, blocks
 * may have any size and one column may receive several.
 */
#include "Apercu.h"

#include <algorithm>

namespace ondara::rendu
{

// Both counts are raised to at least 1 because parColonne divides by them.
Apercu::Apercu (int nbColonnes, juce::int64 longueur, double taux)
    : cols ((size_t) std::max (1, nbColonnes)), total (std::max<juce::int64> (1, longueur)), frequence (taux)
{
}

// Calls f (column, offset, count) for each run of [position, position + nombre)
// that falls in one column; samples outside the input are left out.
template <typename Fonction>
void Apercu::parColonne (juce::int64 position, int nombre, Fonction&& f)
{
    const auto n = (juce::int64) cols.size();
    // A negative position skips its leading samples: with position -100, the first run gets offset
    // 100.
    auto p = std::max<juce::int64> (0, position);
    const auto fin = std::min (total, position + nombre);

    while (p < fin)
    {
        // With total 10 and n 4, samples 0-2 fall in column 0, 3-4 in 1, 5-7 in 2 and 8-9 in 3. If
        // n exceeds total, some columns get no sample and keep their defaults.
        const auto c = p * n / total;
        // First sample of the next column: the smallest q with q * n / total > c.
        const auto suivant = std::max (p + 1, ((c + 1) * total + n - 1) / n);
        const auto bout = std::min (fin, suivant);
        f ((size_t) c, (int) (p - position), (int) (bout - p));
        p = bout;
    }
}

void Apercu::ajouterExtremes (const juce::AudioBuffer<float>& tampon,
                              int nbCanaux,
                              int debut,
                              int nombre,
                              juce::int64 position,
                              float Colonne::*bas,
                              float Colonne::*haut)
{
    parColonne (position,
                nombre,
                [&] (size_t c, int decalage, int compte)
                {
                    for (int k = 0; k < nbCanaux; ++k)
                    {
                        const auto r = juce::FloatVectorOperations::findMinAndMax (
                            tampon.getReadPointer (k, debut + decalage), compte);
                        // Columns start at 0, so the range always includes silence; all channels
                        // share it.
                        cols[c].*bas = std::min (cols[c].*bas, r.getStart());
                        cols[c].*haut = std::max (cols[c].*haut, r.getEnd());
                    }
                });
}

void Apercu::ajouterEntree (
    const juce::AudioBuffer<float>& tampon, int nbCanaux, int debut, int nombre, juce::int64 position)
{
    ajouterExtremes (tampon, nbCanaux, debut, nombre, position, &Colonne::entreeMin, &Colonne::entreeMax);
}

void Apercu::ajouterSortie (
    const juce::AudioBuffer<float>& tampon, int nbCanaux, int debut, int nombre, juce::int64 position)
{
    ajouterExtremes (tampon, nbCanaux, debut, nombre, position, &Colonne::sortieMin, &Colonne::sortieMax);
}

void Apercu::ajouterGain (juce::int64 position, int nombre, float gain)
{
    parColonne (position,
                nombre,
                [&] (size_t c, int, int)
                {
                    cols[c].gain = std::min (cols[c].gain, gain);
                    cols[c].gainMax = std::max (cols[c].gainMax, gain);
                });
}

void Apercu::ajouterDeclenchement (juce::int64 position)
{
    parColonne (position, 1, [&] (size_t c, int, int) { cols[c].declenchement = true; });
}

} // namespace ondara::rendu
