// The processor as a host drives it: answers, bus layouts, preparation and
// latency, the audio path and what it does with bad input.

#include "engine/PluginProcessor.h"
#include "tests/commun/CompteurAllocations.h"
#include "tests/engine/banc_moteur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

using Ensemble = juce::AudioChannelSet;

// Counts notifications by kind. One call can carry several flags, so it may raise several
// counters, each by one at most.
struct EcouteHote : juce::AudioProcessorListener
{
    int latences = 0;
    int etats = 0;
    int autres = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        latences += d.latencyChanged ? 1 : 0;
        etats += d.nonParameterStateChanged ? 1 : 0;
        autres += (d.parameterInfoChanged || d.programChanged) ? 1 : 0;
    }
};

struct TeteDeLecture : juce::AudioPlayHead
{
    // Empty means the host gives no position at all, which is not the same as a PositionInfo whose
    // fields are unset; the tests below use both.
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

TEST (Processeur, ReponsesALHote)
{
    OndaraProcessor p;
    EXPECT_EQ (p.getName(), "Ondara");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String::fromUTF8 ("Réglage"));
    // With a single program, index 3 does not exist, and the choice must be ignored rather than
    // stored.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Sortie");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), Ensemble::stereo());
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), Ensemble::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    // The side-chain bus has a stereo layout ready but starts off, so a host that knows nothing of
    // it gets plain stereo in and out.
    EXPECT_FALSE (p.getBus (true, 1)->isEnabledByDefault());
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
}

TEST (Processeur, ValeursAfficheesAvantLePremierBloc)
{
    OndaraProcessor p;
    // Neither prepareToPlay nor processBlock has run, so these are the values an editor opened
    // early would show; a gain of 1 means no dip.
    EXPECT_EQ (p.tempoAffiche.load(), 120.0);
    EXPECT_FALSE (p.lectureEnCours.load());
    EXPECT_EQ (p.moteur.phaseAffichee.load(), 0.0f);
    EXPECT_EQ (p.moteur.gainAffiche.load(), 1.0f);
    EXPECT_EQ (p.moteur.niveauDb.load(), -100.0f);
    EXPECT_EQ (p.moteur.nbDeclenchements.load(), 0);
    EXPECT_FALSE (p.moteur.sidechainPresent.load());
}

TEST (Processeur, DispositionsDeBus)
{
    struct Cas
    {
        const char* nom;
        Ensemble entree, sortie, laterale;
        bool acceptee;
    };

    const auto aucun = Ensemble::disabled();
    const std::vector<Cas> cas = {
        { "stereo, lateral stereo", Ensemble::stereo(), Ensemble::stereo(), Ensemble::stereo(), true },
        { "stereo, lateral mono", Ensemble::stereo(), Ensemble::stereo(), Ensemble::mono(), true },
        { "stereo, sans lateral", Ensemble::stereo(), Ensemble::stereo(), aucun, true },
        { "mono, lateral stereo", Ensemble::mono(), Ensemble::mono(), Ensemble::stereo(), true },
        { "mono, sans lateral", Ensemble::mono(), Ensemble::mono(), aucun, true },
        { "entree stereo, sortie mono", Ensemble::stereo(), Ensemble::mono(), aucun, false },
        { "entree mono, sortie stereo", Ensemble::mono(), Ensemble::stereo(), aucun, false },
        { "lateral 5.1", Ensemble::stereo(), Ensemble::stereo(), Ensemble::create5point1(), false },
        { "principal 5.1", Ensemble::create5point1(), Ensemble::create5point1(), aucun, false },
        { "principal coupe", aucun, aucun, Ensemble::stereo(), false },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        // A new processor for each case, so a refused layout can be checked against the stereo
        // default it must leave in place.
        OndaraProcessor p;
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (c.entree);
        disposition.inputBuses.add (c.laterale);
        disposition.outputBuses.add (c.sortie);
        EXPECT_EQ (p.checkBusesLayoutSupported (disposition), c.acceptee);
        EXPECT_EQ (p.setBusesLayout (disposition), c.acceptee);

        if (! c.acceptee)
        {
            EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Ensemble::stereo());
        }
    }

    // A layout without the optional side-chain bus at all.
    OndaraProcessor p;
    juce::AudioProcessor::BusesLayout sansBus;
    sansBus.inputBuses.add (Ensemble::mono());
    sansBus.outputBuses.add (Ensemble::mono());
    // Asked directly, since checkBusesLayoutSupported first requires the layout to have as many
    // buses as the processor. The answer must not rely on a second input bus being in the list.
    EXPECT_TRUE (p.isBusesLayoutSupported (sansBus));
}

// The channels a block is read from follow each layout change, also one made
// after preparation: the side-chain is found after the main channels, never written,
// and triggers dips only while its bus is on.
TEST (Processeur, LaDispositionSuitSesChangements)
{
    struct Cas
    {
        const char* nom;
        Ensemble principal, laterale;
    };

    const auto aucun = Ensemble::disabled();
    OndaraProcessor p;
    p.arbre.getParameter ("mode")->setValueNotifyingHost (1.0f);
    p.prepareToPlay (48000.0, 512);

    for (const auto& c : { Cas{ "stereo, lateral stereo", Ensemble::stereo(), Ensemble::stereo() },
                           Cas{ "stereo, sans lateral", Ensemble::stereo(), aucun },
                           Cas{ "mono, lateral mono", Ensemble::mono(), Ensemble::mono() },
                           Cas{ "mono, lateral stereo", Ensemble::mono(), Ensemble::stereo() },
                           Cas{ "mono, sans lateral", Ensemble::mono(), aucun },
                           Cas{ "stereo, lateral mono", Ensemble::stereo(), Ensemble::mono() } })
    {
        SCOPED_TRACE (c.nom);
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (c.principal);
        disposition.inputBuses.add (c.laterale);
        disposition.outputBuses.add (c.principal);
        ASSERT_TRUE (p.setBusesLayout (disposition));

        const int nbPrincipal = c.principal.size(), nbLateral = c.laterale.size();
        // One buffer carries both buses, main channels first: with mono main and stereo
        // side-chain, channel 0 is the audio and channels 1 and 2 are the trigger.
        const int total = nbPrincipal + nbLateral;
        // The counter runs on from one layout to the next, so only its growth is checked.
        const int avant = p.moteur.nbDeclenchements.load();
        juce::MidiBuffer midi;

        // Half a second: silence on the main channels, one kick on each side-chain channel.
        for (int b = 0; b < 48; ++b)
        {
            juce::AudioBuffer<float> bloc (total, 512);
            bloc.clear();

            // The kick fills only block 4, from sample 2048: 0.008 radians a sample at 48 kHz is a
            // sine of about 61 Hz, and 512 samples make about two thirds of a cycle. The silent
            // blocks around it give the detector a clear rise and a return.
            for (int ch = nbPrincipal; ch < total; ++ch)
                for (int i = 0; i < 512 && b == 4; ++i)
                    bloc.setSample (ch, i, 0.9f * (float) std::sin (0.008 * i));

            // processBlock works in place, so this copy is what proves that the side-chain
            // channels come back untouched.
            const juce::AudioBuffer<float> entree (bloc);
            p.processBlock (bloc, midi);

            for (int ch = nbPrincipal; ch < total; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (bloc.getSample (ch, i), entree.getSample (ch, i)) << ch;
        }

        EXPECT_EQ (p.moteur.sidechainPresent.load(), nbLateral > 0);
        // Two side-chain channels carrying the same kick count as one trigger, not two.
        EXPECT_EQ (p.moteur.nbDeclenchements.load() - avant, nbLateral > 0 ? 1 : 0);
    }
}

TEST (Processeur, LatenceDeSixMillisecondes)
{
    struct Cas
    {
        double taux;
        int latence;
    };

    // Six milliseconds, rounded: 44100 gives 264.6, so 265. A rate of 1000 or less, zero and
    // negative included, falls back to the 288 samples of 48 kHz, while 1001 is accepted and gives
    // 6.
    for (const auto c : { Cas{ 44100.0, 265 },
                          Cas{ 48000.0, 288 },
                          Cas{ 96000.0, 576 },
                          Cas{ 0.0, 288 },
                          Cas{ 1000.0, 288 },
                          Cas{ 1001.0, 6 },
                          Cas{ -44100.0, 288 },
                          Cas{ 384000.0, 2304 } })
    {
        SCOPED_TRACE (c.taux);
        OndaraProcessor p;
        p.prepareToPlay (c.taux, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latence);
        // The host lines up its tracks with the announced figure and the engine delays by its own,
        // so the two must be equal.
        EXPECT_EQ (p.moteur.latence, c.latence);
    }
}

TEST (Processeur, PreparerDeuxFoisAuMemeTauxNeDitRienDeNeuf)
{
    OndaraProcessor p;
    EcouteHote ecoute;
    p.addListener (&ecoute);

    p.prepareToPlay (44100.0, 512);
    // The first preparation moves the latency from 0 to 265, so it counts as one change; the next
    // one differs only in block size and must stay quiet. At 48 kHz the latency becomes 288, the
    // second change.
    EXPECT_EQ (ecoute.latences, 1);
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (ecoute.latences, 1);
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (ecoute.latences, 2);
    // A new latency must not be reported as a change of state, which can make a host mark the
    // session as modified.
    EXPECT_EQ (ecoute.etats, 0);

    p.removeListener (&ecoute);
}

// With no depth, the output is the input delayed by the announced latency, to the bit.
TEST (Processeur, SansProfondeurLaSortieEstLEntreeRetardee)
{
    OndaraProcessor p;
    p.arbre.getParameter ("quantite")->setValueNotifyingHost (0.0f);
    p.prepareToPlay (44100.0, 512);
    const int latence = p.getLatencySamples();

    juce::Random alea (42);
    const int total = 5000;
    std::vector<float> entree[2];

    for (auto& canal : entree)
        for (int i = 0; i < total; ++i)
            canal.push_back (alea.nextFloat() * 2.0f - 1.0f);

    std::vector<float> sortie[2];
    juce::MidiBuffer midi;
    int position = 0;

    // The sizes add up to 5000, which the ASSERT after the loop checks. They cover one sample, an
    // empty block and two blocks larger than the 512 announced.
    for (const int taille : { 1, 0, 17, 512, 1000, 3470 })
    {
        // Four channels for a stereo layout: the side-chain bus is off, so the last two are
        // surplus and must not disturb the main pair.
        juce::AudioBuffer<float> bloc (4, taille);
        bloc.clear();

        for (int c = 0; c < 2; ++c)
            bloc.copyFrom (c, 0, entree[c].data() + position, taille);

        p.processBlock (bloc, midi);

        for (int c = 0; c < 2; ++c)
            sortie[c].insert (sortie[c].end(), bloc.getReadPointer (c), bloc.getReadPointer (c) + taille);

        position += taille;
    }

    ASSERT_EQ (position, total);

    for (int c = 0; c < 2; ++c)
    {
        // Exact zeros, then exact equality: with a tolerance, a gain that was almost 1 would pass
        // unnoticed.
        for (int i = 0; i < latence; ++i)
            ASSERT_EQ (sortie[c][(size_t) i], 0.0f);

        for (int i = latence; i < total; ++i)
            ASSERT_EQ (sortie[c][(size_t) i], entree[c][(size_t) (i - latence)])
                << "canal " << c << " i " << i;
    }
}

TEST (Processeur, TempoEtLectureDeLHote)
{
    OndaraProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> bloc (2, 64);
    juce::MidiBuffer midi;

    TeteDeLecture tete;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (128.5);
    info.setPpqPosition (3.0);
    info.setIsPlaying (true);
    tete.position = info;
    p.setPlayHead (&tete);
    p.processBlock (bloc, midi);
    EXPECT_EQ (p.tempoAffiche.load(), 128.5);
    EXPECT_TRUE (p.lectureEnCours.load());

    // A position without tempo reads as 120.
    tete.position = juce::AudioPlayHead::PositionInfo{};
    p.processBlock (bloc, midi);
    EXPECT_EQ (p.tempoAffiche.load(), 120.0);
    EXPECT_FALSE (p.lectureEnCours.load());

    // The host tempo is put back first, so that the 120 read after the play head is removed is a
    // real return to the default and not what the previous check left.
    tete.position = info;
    p.processBlock (bloc, midi);
    p.setPlayHead (nullptr);
    p.processBlock (bloc, midi);
    EXPECT_EQ (p.tempoAffiche.load(), 120.0);
    EXPECT_FALSE (p.lectureEnCours.load());
}

// An LV2 host sends its position only when the transport or the tempo changes:
// until the next one, the tempo shown stays the one it reported. Other formats
// say "no position" for a block only when they mean it.
TEST (Processeur, EnLv2LaDernierePositionTient)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (type);
        // The AudioProcessor constructor reads the type set here, so it must be set just before
        // the construction. It goes back to undefined at once, or later processors would take the
        // same format.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        OndaraProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> bloc (2, 64);
        juce::MidiBuffer midi;

        TeteDeLecture tete;
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (140.0);
        info.setIsPlaying (true);
        tete.position = info;
        p.setPlayHead (&tete);
        p.processBlock (bloc, midi);

        // This empties the Optional, so the host gives no position. LV2 must hold 140 BPM and
        // playing; VST3 must drop to 120 and stopped.
        tete.position = {};
        p.processBlock (bloc, midi);
        const bool lv2 = type == juce::AudioProcessor::wrapperType_LV2;
        EXPECT_EQ (p.tempoAffiche.load(), lv2 ? 140.0 : 120.0);
        EXPECT_EQ (p.lectureEnCours.load(), lv2);

        // The transport stopping is a change the host reports.
        info.setIsPlaying (false);
        tete.position = info;
        p.processBlock (bloc, midi);
        // Held again, but now the held position is a stopped one, so both formats agree.
        tete.position = {};
        p.processBlock (bloc, midi);
        EXPECT_FALSE (p.lectureEnCours.load());
    }
}

// What a playing host's play head carries, block after block, at 120 BPM and 48 kHz.
struct CasTete
{
    const char* nom;
    bool ppq;
    // Position in samples, from which the beat follows with the tempo: at 120 BPM and 48 kHz,
    // 24000 samples make a quarter note.
    bool echantillons;
    int bloc;
};

class TeteHote : public ::testing::TestWithParam<CasTete>
{
};

TEST_P (TeteHote, PhaseSelonCeQueDonneLaTete)
{
    const auto cas = GetParam();
    OndaraProcessor p;
    p.prepareToPlay (48000.0, cas.bloc);
    TeteDeLecture tete;
    p.setPlayHead (&tete);

    const int total = 48000 * 10;
    // 158411 / 24000 is about 6.6, so playback starts between two beats, and a phase that simply
    // began at zero would put its dips elsewhere.
    const int64_t depart = 158411; // the transport's sample at the first block
    std::vector<float> sortie ((size_t) total);
    juce::AudioBuffer<float> bloc (2, cas.bloc);
    juce::MidiBuffer midi;

    for (int debut = 0; debut < total; debut += cas.bloc)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);

        if (cas.ppq)
            info.setPpqPosition ((double) (depart + debut) / 24000.0);

        if (cas.echantillons)
            info.setTimeInSamples (depart + debut);

        tete.position = info;
        // 480000 is not a multiple of 1024 or 8192, so the last block is shorter there: 768 and
        // 4864 samples.
        const int n = juce::jmin (cas.bloc, total - debut);
        bloc.setSize (2, n, false, false, true);

        // The output has replaced the previous input, so the ones are written again. A constant 1
        // makes the output equal to the gain.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (bloc.getWritePointer (c), 1.0f, n);

        p.processBlock (bloc, midi);
        std::copy (bloc.getReadPointer (0), bloc.getReadPointer (0) + n, sortie.begin() + debut);
    }

    const auto debuts = banc::debutsCreux (sortie, 300);
    ASSERT_FALSE (debuts.empty());
    std::vector<double> attendus;

    // Either position is enough to lock. At the first beat, k = 7, 168000 - 158411 + 144 = 9733,
    // where 144 samples are the 288 of latency less the 3 ms lead. Twenty beats fit in the ten
    // seconds; without a position there are 19 dips, from 24000 to 456000.
    if (cas.ppq || cas.echantillons)
    {
        // Each beat of the transport, heard 6 ms late, with its dip 3 ms ahead of it.
        for (int64_t k = depart / 24000 + 1; k * 24000 - depart + 144 < total; ++k)
            attendus.push_back ((double) (k * 24000 - depart + 144));
    }
    else
    {
        // Nothing to lock to: the phase runs on from the preparation, never pulled back.
        for (int k = 1; k * 24000 < total; ++k)
            attendus.push_back (k * 24000.0);
    }

    // Counts first: with a missing or extra dip, the pairing by index below would compare the
    // wrong ones.
    ASSERT_EQ (debuts.size(), attendus.size());

    for (size_t k = 0; k < debuts.size(); ++k)
        EXPECT_NEAR ((double) debuts[k], attendus[k], 1.5) << "creux " << k;
}

INSTANTIATE_TEST_SUITE_P (Positions,
                          TeteHote,
                          ::testing::Values (CasTete{ "ppq_64", true, true, 64 },
                                             CasTete{ "ppq_1024", true, true, 1024 },
                                             CasTete{ "ppq_8192", true, true, 8192 },
                                             CasTete{ "echantillons_64", false, true, 64 },
                                             CasTete{ "echantillons_1024", false, true, 1024 },
                                             CasTete{ "echantillons_8192", false, true, 8192 },
                                             CasTete{ "tempo_seul_64", false, false, 64 },
                                             CasTete{ "tempo_seul_1024", false, false, 1024 },
                                             CasTete{ "tempo_seul_8192", false, false, 8192 }),
                          banc::NomDuCas{});

// An LV2 host learns every value after the preparation and after a state restore;
// a VST3 host, which would take it for an edit, hears nothing.
TEST (Processeur, AnnonceLesValeursAuxHotesLv2)
{
    // vues keeps the last value heard for each parameter index, while nombre counts every call,
    // repeats included.
    struct Ecoute : juce::AudioProcessorListener
    {
        std::map<int, float> vues;
        int nombre = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
        {
            vues[i] = v;
            ++nombre;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // The state comes from another processor that differs from the defaults by quantite alone, so
    // restoring it into a new one changes exactly one value. 0.4 is 40 %, a whole step, so the
    // snapping leaves it as it is.
    juce::MemoryBlock etat;
    {
        OndaraProcessor autre;
        autre.arbre.getParameter ("quantite")->setValueNotifyingHost (0.4f);
        autre.getStateInformation (etat);
    }

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        OndaraProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        const int attendu = type == juce::AudioProcessor::wrapperType_LV2 ? 10 : 0;

        Ecoute e;
        p.addListener (&e);
        p.prepareToPlay (48000.0, 512);
        EXPECT_EQ (e.nombre, attendu);

        e.nombre = 0;
        p.setStateInformation (etat.getData(), (int) etat.getSize());
        // Every format hears the one value that changed; LV2 hosts hear all ten besides.
        EXPECT_EQ (e.nombre, attendu + 1);
        p.removeListener (&e);

        for (const auto& [i, v] : e.vues)
            EXPECT_EQ (v, p.getParameters()[i]->getValue()) << i;

        if (attendu > 0)
        {
            EXPECT_FLOAT_EQ (e.vues[0], 0.4f);
        }
    }
}

// Ardour, its Lua tool and the programs built on it give the position already compensated.
TEST (Processeur, HotesQuiCompensentLaPosition)
{
    // The cases fix what the match has to cope with: capitals, backslashes, a suffix after the
    // name, a folder that holds the only mention of Ardour, and an empty path, which is no such
    // host.
    const struct
    {
        const char* chemin;
        bool compense;
    } cas[] = {
        { "/usr/lib/ardour7/ardour-7.3.0~ds0", true },
        { "/usr/lib/ardour7/hardour-7.3.0~ds0", true },
        { "/usr/lib/ardour7/luasession", true },
        { "/usr/lib/ardour7/utils/ardour7-export", true },
        { "/opt/Mixbus32C-9/bin/mixbus32c", true },
        { "C:\\Program Files\\Ardour8\\bin\\Ardour.exe", true },
        { "/usr/bin/reaper", false },
        { "/opt/bitwig-studio/bitwig-studio", false },
        { "/usr/bin/carla", false },
        { "", false },
    };

    for (const auto& c : cas)
        EXPECT_EQ (OndaraProcessor::hoteCompensePosition (c.chemin), c.compense) << c.chemin;
}

// Hosts that prepare at 0 Hz, send empty blocks, blocks larger than announced,
// buffers with fewer channels than the layout: nothing crashes or allocates.
TEST (Processeur, EntreesMalformeesSansAllocation)
{
    struct Cas
    {
        const char* nom;
        double taux;
        // annonce is what prepareToPlay is told, while canaux and taille are what then arrives,
        // and the two may disagree.
        int annonce, canaux, taille;
        bool laterale;
    };

    for (const auto c : { Cas{ "0 Hz", 0.0, 512, 2, 512, false },
                          Cas{ "bloc vide", 48000.0, 512, 2, 0, false },
                          Cas{ "bloc plus grand qu'annonce", 44100.0, 64, 2, 8192, false },
                          Cas{ "lateral actif", 48000.0, 512, 4, 512, true },
                          Cas{ "lateral actif, tampon court", 48000.0, 512, 2, 512, true },
                          Cas{ "aucun canal", 48000.0, 512, 0, 512, false },
                          Cas{ "un canal", 96000.0, 512, 1, 100, false } })
    {
        SCOPED_TRACE (c.nom);
        OndaraProcessor p;

        if (c.laterale)
        {
            // This turns on the side-chain and makes the layout four channels wide; the case with
            // a buffer of two then leaves the side-chain without its channels.
            ASSERT_TRUE (p.enableAllBuses());
        }

        p.prepareToPlay (c.taux, c.annonce);
        juce::AudioBuffer<float> bloc (c.canaux, c.taille);
        bloc.clear();
        juce::MidiBuffer midi;

        for (int i = 0; i < 3; ++i)
        {
            // The counter lives only around processBlock, after the buffers are allocated, so it
            // sees the processing and not the set-up. Three rounds, so that blocks after the first
            // are measured too.
            essai::CompteAllocations compte;
            p.processBlock (bloc, midi);
            EXPECT_EQ (compte.nombre(), 0u);
        }

        for (int ch = 0; ch < c.canaux; ++ch)
            for (int i = 0; i < c.taille; ++i)
                ASSERT_TRUE (std::isfinite (bloc.getSample (ch, i)));
    }
}

} // namespace
