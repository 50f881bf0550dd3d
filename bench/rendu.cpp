// Speed of ondara-rendu as a multiple of real time: file to file (reading,
// processing, writing, the picture) against the same processing alone, driven
// through processBlock on samples already in memory.
//
//   ondara_bench_rendu [--secondes N]   N seconds of stereo 48 kHz 24-bit WAV
//                                        (3600 by default: one hour)

#include "tools/rendu/Rendu.h"
#include "engine/PluginProcessor.h"
#include "tools/rendu/Demo.h"
#include "tools/rendu/TeteLecture.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{

constexpr double TAUX = 48000.0;

// One case, run once file to file and once from memory. The name becomes part of the benchmark's
// name, which Finalize spells out again to find the results, so it must be unique in MODES.
struct Mode
{
    const char* nom;
    bool lateral;
    juce::StringArray reglages;
};

const Mode MODES[] = {
    { "Tempo", false, { "mode=Tempo", "vitesse=1/4" } },
    { "SidechainBande", true, { "mode=Sidechain", "bande=oui", "bas=20", "haut=150" } },
};

// Filled in by main before the benchmarks run, then read by both measured functions and by the
// report. The length must not change in between: the files, the in-memory loop and the speeds all
// derive from it.
struct Fichiers
{
    juce::File dossier, musique, kick;
    double secondes = 3600.0;
};

Fichiers fichiers;

// The demo's 16 s, repeated to the length wanted, written a block at a time.
void ecrireRepete (const juce::File& fichier, const juce::AudioBuffer<float>& motif, juce::int64 longueur)
{
    auto flux = std::make_unique<juce::FileOutputStream> (fichier);
    juce::WavAudioFormat wav;
    // The sample format sets the disk space needed: an hour of stereo is 172800000 frames of 6
    // bytes, about 1.04 GB.
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (flux.get(), TAUX, (unsigned int) motif.getNumChannels(), 24, {}, 0));
    // The writer owns the stream and deletes it with itself, so the pointer lets go here to avoid
    // a double delete.
    flux.release();

    for (juce::int64 fait = 0; fait < longueur;)
    {
        // The last pass is cut to what remains: 20 s is 960000 frames, written as 768000 (the 16
        // s) and then 192000.
        const int n = (int) std::min<juce::int64> (motif.getNumSamples(), longueur - fait);
        ecrivain->writeFromAudioSampleBuffer (motif, 0, n);
        fait += n;
    }
}

void fichierAFichier (benchmark::State& etat, const Mode& mode)
{
    ondara::rendu::Tache tache;
    tache.entree = fichiers.musique;
    tache.lateral = mode.lateral ? fichiers.kick : juce::File();
    tache.sortie = fichiers.dossier.getChildFile ("sortie.wav");
    tache.image = fichiers.dossier.getChildFile ("sortie.png");

    ondara::rendu::Reglages reglages;
    reglages.valeurs = mode.reglages;
    ondara::rendu::Progression progression (ondara::rendu::Progression::terminal());

    // The task and settings are built before the loop, so only rendre is timed. A failure marks
    // the run as an error carrying the message.
    for (auto _ : etat)
        if (const auto r = ondara::rendu::rendre (tache, reglages, progression); r.failed())
            etat.SkipWithError (r.getErrorMessage().toRawUTF8());

    // Seconds of audio divided by elapsed wall-clock time, since the case is registered with
    // UseRealTime: 3600 s rendered in 9 s gives 400.
    etat.counters["x temps reel"] =
        benchmark::Counter (fichiers.secondes * (double) etat.iterations(), benchmark::Counter::kIsRate);
}

// The same settings, transport, block size and length, the samples cycled from memory.
void enMemoire (benchmark::State& etat, const Mode& mode)
{
    const auto musique = ondara::rendu::musiqueDemo();
    const auto kick = ondara::rendu::kickDemo();

    for (auto _ : etat)
    {
        // Each iteration gets a new processor, so no state carries over from the one before.
        // Building and preparing it happen with the clock stopped.
        etat.PauseTiming();
        OndaraProcessor p;
        ondara::rendu::Reglages reglages;
        reglages.valeurs = mode.reglages;
        ondara::rendu::regler (p, reglages);

        juce::AudioProcessor::BusesLayout d;
        d.inputBuses.add (juce::AudioChannelSet::stereo());
        // The side-chain is mono here, so processBlock expects three channels with it and two
        // without. The channel count of the buffer below must follow this layout.
        d.inputBuses.add (mode.lateral ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::disabled());
        d.outputBuses.add (juce::AudioChannelSet::stereo());
        p.setBusesLayout (d);
        ondara::rendu::TeteLecture tete (TAUX, 120.0, 0.0);
        p.setPlayHead (&tete);
        // Set before prepareToPlay, so the processor already knows it runs offline when it
        // prepares.
        p.setNonRealtime (true);
        p.prepareToPlay (TAUX, ondara::rendu::TAILLE_BLOC);

        const int canaux = mode.lateral ? 3 : 2;
        juce::AudioBuffer<float> bloc (canaux, ondara::rendu::TAILLE_BLOC);
        juce::MidiBuffer midi;
        // Extra frames equal to the latency push the delayed end of the input out. A latency of 6
        // ms, for instance, adds 288 frames at 48 kHz.
        const auto total = (juce::int64) (fichiers.secondes * TAUX) + p.getLatencySamples();
        const int motif = musique.getNumSamples();
        etat.ResumeTiming();

        for (juce::int64 pos = 0; pos < total; pos += ondara::rendu::TAILLE_BLOC)
        {
            // The demo's length is a whole number of blocks: a block never wraps.
            const int depart = (int) (pos % motif);
            // The block is filled again on each turn because processBlock writes its result over
            // it. These copies are part of the measured time.
            bloc.copyFrom (0, 0, musique, 0, depart, ondara::rendu::TAILLE_BLOC);
            bloc.copyFrom (1, 0, musique, 1, depart, ondara::rendu::TAILLE_BLOC);
            // The kick is read at the music's offset, so it must be at least as long as the music.
            if (mode.lateral)
                bloc.copyFrom (2, 0, kick, 0, depart, ondara::rendu::TAILLE_BLOC);

            p.processBlock (bloc, midi);
            // Moved on after the block, so that processBlock sees the position of the block's
            // first frame.
            tete.avancer (ondara::rendu::TAILLE_BLOC);
        }

        // Reading the output through this call keeps the compiler from treating the work as
        // unused.
        benchmark::DoNotOptimize (bloc.getReadPointer (0)[0]);
    }

    etat.counters["x temps reel"] =
        benchmark::Counter (fichiers.secondes * (double) etat.iterations(), benchmark::Counter::kIsRate);
}

// Console output, then the file-to-file speed as a share of the bare processing speed.
class Rapport : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& r : runs)
            if (r.counters.count ("x temps reel") != 0)
            {
                // The counter has already been divided by the time at this point, so this is the
                // final speed.
                vitesses[r.benchmark_name()] = r.counters.at ("x temps reel").value;
                // The adjusted time is in the unit of the registration, so this is right only with
                // kSecond. It is processor time per iteration: 3600 s of audio for 12 s of it
                // gives 300. The lower bound avoids dividing by zero.
                processeur[r.benchmark_name()] =
                    fichiers.secondes / std::max (1.0e-9, r.GetAdjustedCPUTime());
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Wall-clock speed, then speed per second of processor time (all threads).
        std::printf ("\n%-16s %10s %10s %6s   %10s %10s %6s\n",
                     "x temps reel",
                     "fichier",
                     "memoire",
                     "part",
                     "fichier",
                     "memoire",
                     "part");
        std::printf ("%-16s %29s   %29s\n", "", "(horloge)", "(temps processeur)");

        for (const auto& m : MODES)
        {
            // These must match, character for character, the names the library builds from the
            // registration in main. Adding, removing or changing an option there alters the
            // suffix, and the lookup then finds nothing.
            const auto f = "fichier/" + std::string (m.nom) + "/iterations:1/process_time/real_time";
            const auto e = "memoire/" + std::string (m.nom) + "/iterations:1/process_time/real_time";
            // A case left out by a filter has no entry; the map then yields 0 and the share prints
            // as 0 instead of dividing by zero. Speeds of 300 and 400 give 75 %.
            const auto part = [] (double a, double b) { return b > 0.0 ? 100.0 * a / b : 0.0; };
            std::printf ("%-16s %10.0f %10.0f %5.0f %%   %10.0f %10.0f %5.0f %%\n",
                         m.nom,
                         vitesses[f],
                         vitesses[e],
                         part (vitesses[f], vitesses[e]),
                         processeur[f],
                         processeur[e],
                         part (processeur[f], processeur[e]));
        }
    }

private:
    std::map<std::string, double> vitesses, processeur;
};

} // namespace

int main (int argc, char** argv)
{
    // Must exist before the first processor is built and outlive the last, hence its place at the
    // top of main.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Stops one short of the end so that a value always follows the option. The option stays in
    // argv, as benchmark::Initialize removes only the flags it knows.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--secondes") == 0)
            fichiers.secondes = std::atof (argv[i + 1]);

    // A folder name not yet in use, so the recursive delete at the end removes only what this run
    // put there.
    fichiers.dossier = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("ondara-banc-rendu", "", false);
    fichiers.dossier.createDirectory();
    fichiers.musique = fichiers.dossier.getChildFile ("musique.wav");
    fichiers.kick = fichiers.dossier.getChildFile ("kick.wav");

    std::printf ("%.0f s de WAV stereo 48 kHz 24 bits dans %s\n",
                 fichiers.secondes,
                 fichiers.dossier.getFullPathName().toRawUTF8());
    const auto longueur = (juce::int64) (fichiers.secondes * TAUX);
    ecrireRepete (fichiers.musique, ondara::rendu::musiqueDemo(), longueur);
    ecrireRepete (fichiers.kick, ondara::rendu::kickDemo(), longueur);

    for (const auto& m : MODES)
    {
        // One iteration is enough because a single pass already covers the whole length. Process
        // time counts the work of every thread, while the rate uses the wall clock.
        benchmark::RegisterBenchmark ((std::string ("fichier/") + m.nom).c_str(), fichierAFichier, m)
            ->Iterations (1)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Unit (benchmark::kSecond);
        benchmark::RegisterBenchmark ((std::string ("memoire/") + m.nom).c_str(), enMemoire, m)
            ->Iterations (1)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Unit (benchmark::kSecond);
    }

    benchmark::Initialize (&argc, argv);
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks (&rapport);
    benchmark::Shutdown();

    fichiers.dossier.deleteRecursively();
    return 0;
}
