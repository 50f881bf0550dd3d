// The user shape is rebaked on the editor's thread while the audio thread plays
// it. Run under ThreadSanitizer: the table is shared through relaxed atomics, and
// every level played stays within [0, 1] whatever mix of old and new entries a
// block reads.

#include "engine/Moteur.h"
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

TEST (Concurrence, FormeChangeePendantLeTraitement)
{
    ondara::Moteur moteur;
    moteur.preparer (48000.0);

    ondara::Reglages reglages;
    reglages.forme = 6.0f; // Perso
    reglages.quantite = 100.0f;
    reglages.vitesse = 4.0f;

    std::atomic<bool> fini{ false };

    std::thread editeur (
        [&]
        {
            int n = 0;

            while (! fini.load())
            {
                auto forme = ondara::FormePerso::depuisForme (n % 6);
                forme.points[0].y = (float) (n % 7) / 6.0f;
                moteur.definirFormePerso (forme);
                ++n;
            }
        });

    // A constant input of 1 makes each output sample the gain applied, which
    // must lie in [0, 1].
    const int taille = 256;
    std::vector<float> canal (taille);
    float* canaux[1] = { canal.data() };
    ondara::InfosHote hote;
    float minimum = 1.0f, maximum = 0.0f;

    for (int bloc = 0; bloc < 2000; ++bloc)
    {
        std::fill (canal.begin(), canal.end(), 1.0f);
        moteur.traiter (canaux, 1, nullptr, 0, taille, hote, reglages);

        for (const float v : canal)
        {
            minimum = std::min (minimum, v);
            maximum = std::max (maximum, v);
        }

        for (int i = 0; i <= 1024; i += 97)
        {
            const float entree = moteur.tablePerso[(size_t) i].load (std::memory_order_relaxed);
            ASSERT_GE (entree, 0.0f);
            ASSERT_LE (entree, 1.0f);
        }
    }

    fini.store (true);
    editeur.join();

    EXPECT_GE (minimum, 0.0f);
    EXPECT_LE (maximum, 1.0f);
    EXPECT_LT (minimum, 0.5f); // the dips did play
}

// The host automates parameters from its own thread while the audio thread reads
// them once per block, as the processor does through the raw parameter values.
TEST (Concurrence, ParametresEtFormeChangesPendantLeTraitement)
{
    ondara::Moteur moteur;
    moteur.preparer (44100.0);

    std::atomic<float> brut[10] = { 100.0f, 6.0f, 3.0f, 0.0f, 1.0f, -40.0f, 0.0f, 1.0f, 150.0f, 2000.0f };
    std::atomic<bool> fini{ false };

    std::thread hote (
        [&]
        {
            for (int n = 0; ! fini.load(); ++n)
            {
                brut[0].store ((float) (n % 101), std::memory_order_relaxed);
                brut[1].store ((float) (n % 7), std::memory_order_relaxed);
                brut[4].store ((float) ((n / 3) % 2), std::memory_order_relaxed);
                brut[6].store ((float) ((n / 5) % 2), std::memory_order_relaxed);
                brut[7].store ((float) ((n / 7) % 2), std::memory_order_relaxed);
                brut[8].store (20.0f + (float) (n % 500), std::memory_order_relaxed);
                brut[9].store (1000.0f + (float) (n % 19000), std::memory_order_relaxed);
            }
        });

    std::thread editeur (
        [&]
        {
            for (int n = 0; ! fini.load(); ++n)
                moteur.definirFormePerso (ondara::FormePerso::depuisForme (n % 6));
        });

    const int taille = 128;
    std::vector<float> gauche (taille), droite (taille), lateral (taille);
    float* canaux[2] = { gauche.data(), droite.data() };
    const float* laterale[1] = { lateral.data() };
    ondara::InfosHote infos;

    for (int bloc = 0; bloc < 3000; ++bloc)
    {
        ondara::Reglages r;
        r.quantite = brut[0].load (std::memory_order_relaxed);
        r.forme = brut[1].load (std::memory_order_relaxed);
        r.vitesse = brut[2].load (std::memory_order_relaxed);
        r.ternaire = brut[3].load (std::memory_order_relaxed);
        r.mode = brut[4].load (std::memory_order_relaxed);
        r.seuil = brut[5].load (std::memory_order_relaxed);
        r.ecoute = brut[6].load (std::memory_order_relaxed);
        r.bande = brut[7].load (std::memory_order_relaxed);
        r.bas = brut[8].load (std::memory_order_relaxed);
        r.haut = brut[9].load (std::memory_order_relaxed);

        for (int i = 0; i < taille; ++i)
        {
            gauche[(size_t) i] = droite[(size_t) i] = 0.5f;
            lateral[(size_t) i] = (bloc % 40) == 0 && i < 20 ? 0.9f : 0.0f;
        }

        moteur.traiter (canaux, 2, laterale, 1, taille, infos, r);

        for (int i = 0; i < taille; ++i)
            ASSERT_TRUE (std::isfinite (gauche[(size_t) i]));
    }

    fini.store (true);
    hote.join();
    editeur.join();
}

} // namespace
