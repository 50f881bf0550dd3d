// The user shape is rebaked on the editor's thread while the audio thread plays
// it. Run under ThreadSanitizer: the table is shared through relaxed atomics, and
// every level played stays within [0, 1] whatever mix of old and new entries a
// block reads.

#include "engine/Moteur.h"
#include "shapes/FormePerso.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
