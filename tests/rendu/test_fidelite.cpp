// The renderer against the processor driven directly, and what it keeps of the
// input: alignment, rate, channels, depth.

#include "Outils.h"

#include "engine/PluginProcessor.h"
#include "tools/rendu/Rendu.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A host's transport, written here on its own: playing from `debut` quarter notes.
struct Transport : juce::AudioPlayHead
{
    // Rate in samples per second, tempo in quarter notes per minute, and the starting position in
    // quarter notes.
    double taux, tempo, debut;
    // Samples already handed to the processor. The transport doesn't advance by itself:
    // directement() adds the block's length after each processBlock, so a position read during a
    // block is that of its first sample.
    juce::int64 lus = 0;

    Transport (double t, double bpm, double d) : taux (t), tempo (bpm), debut (d) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        // Samples become seconds, then quarter notes. At 44100 Hz and 128 BPM from 2.5, 44100
        // samples read make 1 s, or 128 / 60 = 2.133 quarter notes, so the position is 4.633.
        // Computing it from the total count each time keeps rounding errors from adding up over
        // the blocks.
        info.setPpqPosition (debut + (double) lus / taux * tempo / 60.0);
        info.setIsPlaying (true);
        return info;
    }
};

// A repeatable test signal: a low sine, a weaker 3 kHz sine and a little noise, so there is sound
// both below and above a band's edges. The same seed gives the same samples. The peak stays under
// 0.4 + 0.1 + 0.025 = 0.525, well clear of clipping.
juce::AudioBuffer<float> musique (int canaux, int longueur, double taux, uint32_t graine)
{
    juce::AudioBuffer<float> b (canaux, longueur);

    for (int c = 0; c < canaux; ++c)
    {
        // A seed of its own for each channel, which with the different low notes (55 Hz, then 82
        // Hz) makes the channels differ, so swapping them would show in a comparison.
        uint32_t alea = graine + (uint32_t) c;

        for (int i = 0; i < longueur; ++i)
        {
            // Unsigned arithmetic wraps modulo 2^32, which the language defines. The upper 24 bits
            // divided by 2^24 give a value in [0, 1), centred below by taking away 0.5.
            alea = alea * 1664525u + 1013904223u;
            const double t = i / taux;
            b.setSample (c,
                         i,
                         (float) (0.4 * std::sin (2.0 * M_PI * (c == 0 ? 55.0 : 82.0) * t) +
                                  0.1 * std::sin (2.0 * M_PI * 3000.0 * t) +
                                  0.05 * ((double) (alea >> 8) / 16777216.0 - 0.5)));
        }
    }

    return b;
}

// A mono side-chain signal: a decaying 58 Hz burst that restarts every 0.37 s. Each burst begins
// at sin(0) = 0, and by the next one the envelope has fallen to exp(-7.4), about 0.0006, so the
// restart makes almost no step.
juce::AudioBuffer<float> kicks (int longueur, double taux)
{
    juce::AudioBuffer<float> b (1, longueur);

    for (int i = 0; i < longueur; ++i)
    {
        const double d = std::fmod (i / taux, 0.37);
        b.setSample (0, i, (float) (0.8 * std::sin (2.0 * M_PI * 58.0 * d) * std::exp (-d / 0.05)));
    }

    return b;
}

// The same work as the renderer, by hand: the processor with the same settings,
// fed block by block with the input and then the look-ahead's silence.
juce::AudioBuffer<float> directement (const juce::AudioBuffer<float>& entree,
                                      const juce::AudioBuffer<float>* lateral,
                                      double taux,
                                      const juce::StringArray& reglages,
                                      double tempo,
                                      double debut)
{
    // A new processor for each call, so no state carries over from one comparison to the next.
    OndaraProcessor p;

    for (const auto& r : reglages)
    {
        // Splits at the first equals sign: "vitesse=1/8" gives the parameter "vitesse" and the
        // text "1/8", which the parameter itself converts to its normalised value. The identifier
        // must be one the processor knows. This is done before prepareToPlay, so the latency read
        // further down belongs to these settings.
        auto* param = p.arbre.getParameter (r.upToFirstOccurrenceOf ("=", false, false));
        param->setValueNotifyingHost (param->getValueForText (r.fromFirstOccurrenceOf ("=", false, false)));
    }

    const int nbE = entree.getNumChannels(), nbL = lateral != nullptr ? lateral->getNumChannels() : 0;
    juce::AudioProcessor::BusesLayout d;
    d.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (nbE));
    // The side-chain bus is always described, but disabled when there is none, so the layout keeps
    // two input buses in both cases.
    d.inputBuses.add (nbL > 0 ? juce::AudioChannelSet::canonicalChannelSet (nbL)
                              : juce::AudioChannelSet::disabled());
    d.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (nbE));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a buffer can't do.
    EXPECT_TRUE (p.setBusesLayout (d));

    Transport transport (taux, tempo, debut);
    p.setPlayHead (&transport);
    p.setNonRealtime (true);
    p.prepareToPlay (taux, ondara::rendu::TAILLE_BLOC);

    const int latence = p.getLatencySamples();
    const int n = entree.getNumSamples();
    // Room for the input plus the delay: the last input sample comes out latence samples late, so
    // n samples of output would lose the end.
    juce::AudioBuffer<float> sortie (nbE, n + latence);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < n + latence; pos += ondara::rendu::TAILLE_BLOC)
    {
        // The last block is shortened to what remains: a total of 1000 with blocks of 512 would
        // give 512, then 488.
        const int nb = std::min (ondara::rendu::TAILLE_BLOC, n + latence - pos);
        // Input channels first, then the side-chain's, in the order of the buses. Clearing
        // matters: whatever the copies below don't fill, past the end of either signal, must be
        // silence.
        juce::AudioBuffer<float> bloc (nbE + nbL, nb);
        bloc.clear();

        for (int c = 0; c < nbE; ++c)
            if (pos < n)
                bloc.copyFrom (c, 0, entree, c, pos, std::min (nb, n - pos));

        for (int c = 0; c < nbL; ++c)
            if (pos < lateral->getNumSamples())
                bloc.copyFrom (nbE + c, 0, *lateral, c, pos, std::min (nb, lateral->getNumSamples() - pos));

        p.processBlock (bloc, midi);
        transport.lus += nb;

        // The processor works in place, so its output is in the first nbE channels, over the
        // input.
        for (int c = 0; c < nbE; ++c)
            sortie.copyFrom (c, pos, bloc, c, 0, nb);
    }

    // Drops the first latence samples to undo the delay. With a latency of 100 and 1000 input
    // samples, this keeps samples 100 to 1099.
    juce::AudioBuffer<float> alignee (nbE, n);
    for (int c = 0; c < nbE; ++c)
        alignee.copyFrom (c, 0, sortie, c, latence, n);

    return alignee;
}

struct CasDirect
{
    const char* nom;
    double taux;
    int canaux;
    // Whether the side-chain file is given to the renderer; the test writes that file in either
    // case.
    bool lateral;
    // Settings as identifier=text, separated by semicolons, since the values themselves may hold
    // spaces and parentheses.
    const char* reglages;
};

class RenduContreProcesseur : public ::testing::TestWithParam<CasDirect>
{
};

TEST_P (RenduContreProcesseur, EchantillonPourEchantillon)
{
    const auto c = GetParam();
    essai::Dossier dossier;

    // An odd length that ends inside a block, and a side-chain shorter than the input.
    const int longueur = (int) (c.taux * 1.5) + 333;
    const auto entree = musique (c.canaux, longueur, c.taux, 7u);
    const auto lateral = kicks (longueur - 10001, c.taux);
    // Written as 32-bit float, so the file holds the very samples that directement() gets from
    // memory. A lower depth would round them and break the exact comparison.
    ASSERT_TRUE (essai::ecrireSon (dossier / "entree.wav", entree, c.taux, 32));
    ASSERT_TRUE (essai::ecrireSon (dossier / "kick.wav", lateral, c.taux, 32));

    ondara::rendu::Tache tache;
    tache.entree = dossier / "entree.wav";
    tache.lateral = c.lateral ? dossier / "kick.wav" : juce::File();
    tache.sortie = dossier / "sortie.wav";

    ondara::rendu::Reglages reglages;
    reglages.valeurs = juce::StringArray::fromTokens (juce::String::fromUTF8 (c.reglages), ";", "");
    reglages.tempo = 128.0;
    reglages.debut = 2.5;

    ondara::rendu::Progression muette (false);
    const auto r = ondara::rendu::rendre (tache, reglages, muette);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    const auto rendu = essai::lireSon (tache.sortie);
    // Tempo and start must be the ones given to the renderer above, or the dips would fall
    // elsewhere.
    const auto attendu =
        directement (entree, c.lateral ? &lateral : nullptr, c.taux, reglages.valeurs, 128.0, 2.5);
    // Fatal, because the loops below index up to these sizes.
    ASSERT_EQ (rendu.echantillons.getNumSamples(), longueur);
    ASSERT_EQ (rendu.echantillons.getNumChannels(), c.canaux);

    // Counted, then checked once: a stereo case at 44100 Hz has 2 x 66483 samples, and a check on
    // each could print as many failures. The comparison is exact, with no tolerance.
    int differents = 0;
    for (int k = 0; k < c.canaux; ++k)
        for (int i = 0; i < longueur; ++i)
            differents += rendu.echantillons.getSample (k, i) != attendu.getSample (k, i) ? 1 : 0;

    EXPECT_EQ (differents, 0);

    // And the settings did something: the output is not the input.
    float ecart = 0.0f;
    for (int i = 0; i < longueur; ++i)
        ecart = std::max (ecart, std::abs (rendu.echantillons.getSample (0, i) - entree.getSample (0, i)));
    EXPECT_GT (ecart, 0.05f);
}

INSTANTIATE_TEST_SUITE_P (
    Cas,
    RenduContreProcesseur,
    // Texts that the host's conversion and the renderer read alike.
    ::testing::Values (
        CasDirect{ "tempo44", 44100.0, 2, false, "mode=Tempo;forme=Court;vitesse=1/8;quantite=80" },
        CasDirect{ "sidechain44", 44100.0, 2, true, "mode=Sidechain;seuil=-30;forme=Classique" },
        CasDirect{ "bande44", 44100.0, 1, true, "mode=Sidechain;bande=On;bas=80;haut=2k" },
        CasDirect{ "tempo96", 96000.0, 1, false, "mode=Tempo;vitesse=1/4;ternaire=On;forme=Porte" },
        CasDirect{ "sidechain96",
                   96000.0,
                   2,
                   true,
                   "mode=Sidechain;ecoute=Autre instrument (tout le son);seuil=-40" },
        CasDirect{ "bande96", 96000.0, 2, false, "mode=Tempo;bande=On;bas=200;haut=5000" }),
    [] (const auto& cas) { return std::string (cas.param.nom); });

// The file name's extension chooses the format and its stem names the test, so stems must be
// unique.
struct CasFormat
{
    const char* fichier;
    int bits;
    double taux;
    int canaux;
    bool flottant;
};

class RenduTransparent : public ::testing::TestWithParam<CasFormat>
{
};

// With no depth, the output is the input: an impulse at n stays at n, every
// sample keeps its value, and the file keeps its rate, channels and depth.
TEST_P (RenduTransparent, ImpulsionAlignee)
{
    const auto c = GetParam();
    essai::Dossier dossier;
    const int longueur = 20011;
    const int n = 1234;

    juce::AudioBuffer<float> entree (c.canaux, longueur);
    entree.clear();
    for (int k = 0; k < c.canaux; ++k)
    {
        entree.setSample (k, n, 0.5f);
        // Shifted by one sample per channel (2011, then 2012), so swapped channels are caught.
        entree.setSample (k, n + 777 + k, -0.75f);
        // The very last sample, lost if the latency's tail were cut short.
        entree.setSample (k, longueur - 1, 0.25f);
    }

    const auto fichier = dossier / c.fichier;
    ASSERT_TRUE (essai::ecrireSon (fichier, entree, c.taux, c.bits));
    // The reference is the source read back, not the buffer: rounding from writing it at 16 or 24
    // bits is then on both sides.
    const auto lu = essai::lireSon (fichier);

    ondara::rendu::Tache tache;
    tache.entree = fichier;
    tache.sortie = fichier.getSiblingFile ("sortie" + fichier.getFileExtension());
    ondara::rendu::Reglages reglages;
    reglages.valeurs = { "quantite=0" };
    ondara::rendu::Progression muette (false);
    ASSERT_TRUE (ondara::rendu::rendre (tache, reglages, muette).wasOk());

    const auto rendu = essai::lireSon (tache.sortie);
    EXPECT_EQ (rendu.format, lu.format);
    EXPECT_EQ (rendu.taux, c.taux);
    EXPECT_EQ (rendu.bits, c.bits);
    EXPECT_EQ (rendu.flottant, c.flottant);
    ASSERT_EQ (rendu.echantillons.getNumChannels(), c.canaux);
    ASSERT_EQ (rendu.echantillons.getNumSamples(), longueur);

    for (int k = 0; k < c.canaux; ++k)
    {
        EXPECT_EQ (rendu.echantillons.getSample (k, n), lu.echantillons.getSample (k, n));
        // Without this, two silent files would agree.
        EXPECT_NE (rendu.echantillons.getSample (k, n), 0.0f);

        int differents = 0;
        for (int i = 0; i < longueur; ++i)
            differents += rendu.echantillons.getSample (k, i) != lu.echantillons.getSample (k, i) ? 1 : 0;
        EXPECT_EQ (differents, 0) << "canal " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Formats,
    RenduTransparent,
    ::testing::Values (CasFormat{ "wav16.wav", 16, 44100.0, 2, false },
                       CasFormat{ "wav24.wav", 24, 48000.0, 1, false },
                       CasFormat{ "wav32.wav", 32, 96000.0, 2, true },
                       CasFormat{ "flac16.flac", 16, 44100.0, 1, false },
                       CasFormat{ "flac24.flac", 24, 96000.0, 2, false },
                       CasFormat{ "aiff24.aiff", 24, 48000.0, 2, false }),
    [] (const auto& cas)
    { return juce::File (cas.param.fichier).getFileNameWithoutExtension().toStdString(); });

// A lossy file goes through too: an Ogg Vorbis loop comes back as Ogg Vorbis of
// the same rate, channels and length.
TEST (RenduFormats, OggVorbis)
{
    essai::Dossier dossier;
    const auto entree = musique (2, 48000, 48000.0, 3u);
    ASSERT_TRUE (essai::ecrireSon (dossier / "boucle.ogg", entree, 48000.0, 16));

    ondara::rendu::Tache tache;
    tache.entree = dossier / "boucle.ogg";
    tache.sortie = dossier / "boucle-ondara.ogg";
    ondara::rendu::Progression muette (false);
    ASSERT_TRUE (ondara::rendu::rendre (tache, {}, muette).wasOk());

    const auto lu = essai::lireSon (dossier / "boucle.ogg");
    const auto rendu = essai::lireSon (tache.sortie);
    EXPECT_EQ (rendu.format, lu.format);
    EXPECT_EQ (rendu.taux, 48000.0);
    EXPECT_EQ (rendu.echantillons.getNumChannels(), 2);
    // Samples aren't compared, since encoding again with loss changes them.
    EXPECT_EQ (rendu.echantillons.getNumSamples(), lu.echantillons.getNumSamples());
}

// An MP3, as a user gives one: the program writes WAV beside it (there is no MP3
// writer), at the rate, channels and length JUCE decodes, in 32-bit float so that
// the decoded samples are kept, and the same samples as the processor driven by hand
// with the program's defaults (120 BPM from quarter note 0).
TEST (RenduFormats, Mp3RenduEnWav)
{
    essai::Dossier dossier;
    const auto entree = musique (2, 44100 * 2, 44100.0, 5u);
    ASSERT_TRUE (essai::ecrireSon (dossier / "basse.wav", entree, 44100.0, 16));

    juce::ChildProcess lame;
    ASSERT_TRUE (lame.start (juce::StringArray{ "lame",
                                                "--quiet",
                                                "-b",
                                                "192",
                                                (dossier / "basse.wav").getFullPathName(),
                                                (dossier / "basse.mp3").getFullPathName() }))
        << "lame introuvable : scripts/preparer-machine.sh l'installe";
    ASSERT_TRUE (lame.waitForProcessToFinish (60000));
    ASSERT_EQ (lame.getExitCode(), 0u);

    const auto lu = essai::lireSon (dossier / "basse.mp3");
    ASSERT_EQ (lu.format, "MP3 file");
    // At least, not exactly: MP3 encoding pads the sound, so the decoded length may exceed the
    // source's.
    ASSERT_GE (lu.echantillons.getNumSamples(), 44100 * 2);

    const auto execution = essai::lancer ({ "basse.mp3" }, dossier.chemin());
    ASSERT_EQ (execution.code, 0) << execution.erreurs;

    const auto rendu = essai::lireSon (dossier / "basse-ondara.wav");
    EXPECT_FALSE ((dossier / "basse-ondara.mp3").exists());
    EXPECT_EQ (rendu.format, "WAV file");
    EXPECT_EQ (rendu.taux, 44100.0);
    EXPECT_EQ (rendu.bits, 32);
    EXPECT_TRUE (rendu.flottant);
    ASSERT_EQ (rendu.echantillons.getNumChannels(), 2);
    ASSERT_EQ (rendu.echantillons.getNumSamples(), lu.echantillons.getNumSamples());

    // Starts from the decoded MP3, which is what the program reads, and not from the signal before
    // encoding.
    const auto attendu = directement (lu.echantillons, nullptr, 44100.0, {}, 120.0, 0.0);
    int differents = 0;
    float ecart = 0.0f;

    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < rendu.echantillons.getNumSamples(); ++i)
        {
            differents += rendu.echantillons.getSample (k, i) != attendu.getSample (k, i) ? 1 : 0;
            ecart = std::max (
                ecart, std::abs (rendu.echantillons.getSample (k, i) - lu.echantillons.getSample (k, i)));
        }

    EXPECT_EQ (differents, 0);
    EXPECT_GT (ecart, 0.05f); // the default dips did something
}

} // namespace
