// The program as a user runs it: the demo with no arguments, its sound checked
// for what it claims, and everyday commands.

#include "Outils.h"

#include "tools/rendu/Demo.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Root mean square of channel 0 over [debut, fin) seconds.
double niveau (const juce::AudioBuffer<float>& b, double taux, double debut, double fin)
{
    const int i0 = (int) (debut * taux), i1 = std::min (b.getNumSamples(), (int) (fin * taux));
    double somme = 0.0;

    for (int i = i0; i < i1; ++i)
        somme += (double) b.getSample (0, i) * (double) b.getSample (0, i);

    return std::sqrt (somme / std::max (1, i1 - i0));
}

// Fourth-order Butterworth high-pass or low-pass (two second-order sections), channel 0.
juce::AudioBuffer<float> filtrer (const juce::AudioBuffer<float>& b, double taux, double hz, bool passeHaut)
{
    juce::AudioBuffer<float> r (1, b.getNumSamples());
    r.copyFrom (0, 0, b, 0, 0, b.getNumSamples());

    for (const double q : { 0.5411961, 1.3065630 })
    {
        juce::IIRFilter f;
        f.setCoefficients (passeHaut ? juce::IIRCoefficients::makeHighPass (taux, hz, q)
                                     : juce::IIRCoefficients::makeLowPass (taux, hz, q));
        f.processSamples (r.getWritePointer (0), r.getNumSamples());
    }

    return r;
}

TEST (RenduDemo, SansArgumentsDansUnDossierVide)
{
    essai::Dossier dossier;
    const auto e = essai::lancer ({}, dossier.chemin());
    ASSERT_EQ (e.code, 0) << e.erreurs;

    const auto demo = dossier / "ondara-demo";
    for (const auto* nom : { "entree.wav",
                             "kick.wav",
                             "1-tempo.wav",
                             "1-tempo.png",
                             "2-sidechain.wav",
                             "2-sidechain.png",
                             "3-sidechain-bande.wav",
                             "3-sidechain-bande.png" })
    {
        EXPECT_TRUE (demo.getChildFile (nom).existsAsFile()) << nom;
        EXPECT_TRUE (juce::String (e.sortie).contains (juce::String ("ondara-demo/") + nom)) << e.sortie;
    }

    // The pictures are what the program drew, at their size.
    const auto image = juce::ImageFileFormat::loadFrom (demo.getChildFile ("2-sidechain.png"));
    EXPECT_EQ (image.getWidth(), 1600);
    EXPECT_EQ (image.getHeight(), 500);

    const auto entree = essai::lireSon (demo.getChildFile ("entree.wav"));
    const auto sidechain = essai::lireSon (demo.getChildFile ("2-sidechain.wav"));
    const auto bande = essai::lireSon (demo.getChildFile ("3-sidechain-bande.wav"));
    const double taux = entree.taux;
    ASSERT_EQ (taux, ondara::rendu::TAUX_DEMO);
    ASSERT_EQ (sidechain.echantillons.getNumSamples(), entree.echantillons.getNumSamples());

    // Sidechain: after each kick (every half second) the level, against the
    // input's, falls and then comes back before the next one.
    const double noire = 60.0 / ondara::rendu::TEMPO_DEMO;
    int kicks = 0;

    for (double t = noire; t < ondara::rendu::DUREE_DEMO - noire; t += noire, ++kicks)
    {
        const auto rapport = [&] (double a, double b)
        {
            return niveau (sidechain.echantillons, taux, t + a, t + b) /
                   niveau (entree.echantillons, taux, t + a, t + b);
        };

        const double avant = rapport (-0.07, -0.045), creux = rapport (0.045, 0.07),
                     apres = rapport (0.40, 0.43);
        EXPECT_GT (avant, 0.8) << "kick à " << t << " s";
        EXPECT_LT (creux, 0.3) << "kick à " << t << " s";
        EXPECT_GT (apres, 0.8) << "kick à " << t << " s";
    }

    EXPECT_EQ (kicks, 30);

    // Band: above the band (two octaves over its 150 Hz edge, past the crossover's
    // slope) the sound is untouched within 0.1 dB, while the low end dips.
    const auto hautEntree = filtrer (entree.echantillons, taux, 600.0, true);
    const auto hautBande = filtrer (bande.echantillons, taux, 600.0, true);
    const auto basEntree = filtrer (entree.echantillons, taux, 100.0, false);
    const auto basBande = filtrer (bande.echantillons, taux, 100.0, false);
    double pire = 0.0, creuxBas = 1.0;

    for (double t = 0.2; t + 0.05 < ondara::rendu::DUREE_DEMO; t += 0.05)
    {
        const double h = niveau (hautEntree, taux, t, t + 0.05);
        if (h > 1.0e-3)
            pire = std::max (pire, std::abs (20.0 * std::log10 (niveau (hautBande, taux, t, t + 0.05) / h)));

        const double b = niveau (basEntree, taux, t, t + 0.05);
        if (b > 1.0e-3)
            creuxBas = std::min (creuxBas, niveau (basBande, taux, t, t + 0.05) / b);
    }

    EXPECT_LT (pire, 0.1);
    EXPECT_LT (creuxBas, 0.5);
}

// Everyday commands: a bass ducked under a kick file with its picture, and a
// batch of loops into a folder where they keep their names.
TEST (RenduProgramme, BasseSousUnKickEtLotDeBoucles)
{
    essai::Dossier dossier;
    const auto musique = ondara::rendu::musiqueDemo();
    const auto kick = ondara::rendu::kickDemo();
    ASSERT_TRUE (essai::ecrireSon (dossier / "basse.wav", musique, 48000.0, 24));
    ASSERT_TRUE (essai::ecrireSon (dossier / "kick.flac", kick, 48000.0, 16));

    auto e = essai::lancer ({ "basse.wav", "-s", "kick.flac", "mode=Sidechain", "--image", "basse.png" },
                            dossier.chemin());
    ASSERT_EQ (e.code, 0) << e.erreurs;
    EXPECT_TRUE ((dossier / "basse-ondara.wav").existsAsFile());
    EXPECT_TRUE ((dossier / "basse.png").existsAsFile());
    EXPECT_TRUE (juce::String (e.sortie).contains ("basse-ondara.wav"));
    EXPECT_TRUE (e.erreurs.empty()) << e.erreurs;

    (dossier / "boucles").createDirectory();
    juce::AudioBuffer<float> boucle (2, 48000);
    boucle.copyFrom (0, 0, musique, 0, 0, 48000);
    boucle.copyFrom (1, 0, musique, 1, 0, 48000);
    ASSERT_TRUE (essai::ecrireSon (dossier / "boucles/a.wav", boucle, 48000.0, 16));
    ASSERT_TRUE (essai::ecrireSon (dossier / "boucles/b.aiff", boucle, 48000.0, 24));

    // With several inputs, each picture's name is made from the one given, as a PNG.
    e = essai::lancer ({ "boucles/a.wav",
                         "boucles/b.aiff",
                         "-o",
                         "traitees",
                         "vitesse=1/8",
                         "ternaire=oui",
                         "--image",
                         "traitees/apercu.jpg" },
                       dossier.chemin());
    ASSERT_EQ (e.code, 0) << e.erreurs;
    EXPECT_TRUE ((dossier / "traitees/apercu-a.png").existsAsFile());
    EXPECT_TRUE ((dossier / "traitees/apercu-b.png").existsAsFile());
    EXPECT_EQ (essai::lireSon (dossier / "traitees/a.wav").bits, 16);
    EXPECT_EQ (essai::lireSon (dossier / "traitees/b.aiff").bits, 24);

    // Sidechain without a side-chain file renders, with a warning.
    e = essai::lancer ({ "boucles/a.wav", "-o", "seule.wav", "mode=Sidechain" }, dossier.chemin());
    EXPECT_EQ (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains ("sans entrée latérale")) << e.erreurs;

    e = essai::lancer ({ "--help" }, dossier.chemin());
    EXPECT_EQ (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.sortie.c_str()).contains ("identifiant=valeur"));
}

// The demo replaces its own earlier files, and none of a user's: into a folder
// that holds someone's kick.wav it writes nothing.
TEST (RenduDemo, NeRemplaceQueSesPropresFichiers)
{
    essai::Dossier dossier;
    auto e = essai::lancer ({ "-o", "demo" }, dossier.chemin());
    ASSERT_EQ (e.code, 0) << e.erreurs;

    // Its own folder, even where the sources differ (another version of the demo).
    ASSERT_TRUE (essai::ecrireSon (dossier / "demo/kick.wav", ondara::rendu::kickDemo(), 44100.0, 16));
    e = essai::lancer ({ "-o", "demo" }, dossier.chemin());
    EXPECT_EQ (e.code, 0) << e.erreurs;

    (dossier / "sons").createDirectory();
    ASSERT_TRUE (essai::ecrireSon (dossier / "sons/kick.wav", ondara::rendu::kickDemo(), 44100.0, 16));
    juce::MemoryBlock avant;
    (dossier / "sons/kick.wav").loadFileAsData (avant);

    e = essai::lancer ({ "-o", "sons" }, dossier.chemin());
    EXPECT_NE (e.code, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (e.erreurs.c_str()).contains (juce::String::fromUTF8 ("existe déjà")))
        << e.erreurs;
    juce::MemoryBlock apres;
    (dossier / "sons/kick.wav").loadFileAsData (apres);
    EXPECT_TRUE (apres == avant);
    EXPECT_EQ (
        (dossier / "sons")
            .getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
        1);
}

} // namespace
