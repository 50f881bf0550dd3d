// Memory: a long file streams through; the program's peak resident size does
// not grow with the length of what it renders.

#include "Outils.h"

#include "tools/rendu/Rendu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace
{

// A stereo 16-bit file of `secondes`, written a block at a time.
void ecrireLong (const juce::File& fichier, int secondes)
{
    auto* format = ondara::rendu::formatsAudio().findFormatForFileExtension (".wav");
    auto flux = std::make_unique<juce::FileOutputStream> (fichier);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        format->createWriterFor (flux.get(), 44100.0, 2, 16, {}, 0));
    ASSERT_NE (ecrivain, nullptr);
    flux.release();

    juce::AudioBuffer<float> bloc (2, 44100);
    for (int s = 0; s < secondes; ++s)
    {
        for (int i = 0; i < bloc.getNumSamples(); ++i)
        {
            const float v = 0.3f * (float) std::sin (2.0 * M_PI * 55.0 * (s * 44100 + i) / 44100.0);
            bloc.setSample (0, i, v);
            bloc.setSample (1, i, -v);
        }

        ASSERT_TRUE (ecrivain->writeFromAudioSampleBuffer (bloc, 0, bloc.getNumSamples()));
    }
}

TEST (RenduMemoire, DixMinutesCommeDixSecondes)
{
    essai::Dossier dossier;
    ecrireLong (dossier / "court.wav", 10);
    ecrireLong (dossier / "long.wav", 600);

    const auto court =
        essai::lancer ({ "court.wav", "vitesse=1/8", "--image", "court.png" }, dossier.chemin());
    const auto longue =
        essai::lancer ({ "long.wav", "vitesse=1/8", "--image", "long.png" }, dossier.chemin());
    ASSERT_EQ (court.code, 0) << court.erreurs;
    ASSERT_EQ (longue.code, 0) << longue.erreurs;
    std::unique_ptr<juce::AudioFormatReader> rendu (
        ondara::rendu::formatsAudio().createReaderFor (dossier / "long-ondara.wav"));
    ASSERT_NE (rendu, nullptr);
    EXPECT_EQ (rendu->lengthInSamples, 600 * 44100);

    // The 10-minute file is 106 MB on disk and would take 212 MB as floats.
    EXPECT_LT (longue.creteKo, court.creteKo + 8 * 1024)
        << "10 s : " << court.creteKo << " Ko, 10 min : " << longue.creteKo << " Ko";
}

} // namespace

namespace
{

// Ctrl-C in the middle of a long render leaves nothing behind: no output, no
// temporary file.
TEST (RenduInterruption, RienNeResteApresCtrlC)
{
    essai::Dossier dossier;
    ecrireLong (dossier / "long.wav", 600);
    const auto avant = dossier.contenu();

    const auto e =
        essai::lancer ({ "long.wav", "-s", "long.wav", "mode=Sidechain", "bande=oui", "--image", "long.png" },
                       dossier.chemin(),
                       300);
    EXPECT_EQ (e.code, 128 + SIGINT);
    EXPECT_EQ (dossier.contenu(), avant);
}

} // namespace
