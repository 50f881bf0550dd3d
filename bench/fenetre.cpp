// Speed of the editor's painting with JUCE's software renderer, into an RGB
// image as a Linux window's backing store: one whole paint, and one timer
// tick's repaint of the curve display (clip set to it), at the default and the
// largest size. The floor is the cached backdrop alone copied to the image.
//
//   ondara_bench_fenetre              Google Benchmark: ms per paint, and the
//                                     ratio to the floor of the same run

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "velkora/decor/Fond.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>
#include <memory>

namespace
{

enum class Travail
{
    plancher,
    fenetre,
    courbe
};

void mesurer (benchmark::State& etat, Travail travail, int largeur, int hauteur)
{
    OndaraProcessor p;
    p.prepareToPlay (48000.0, 512);
    std::unique_ptr<OndaraEditor> e (static_cast<OndaraEditor*> (p.createEditor()));
    e->setSize (largeur, hauteur);

    // A dip under way, so that the playhead and the dot are drawn.
    p.moteur.phaseAffichee = 0.3f;
    p.moteur.gainAffiche = 0.5f;
    e->timerCallback();

    juce::Image image (juce::Image::RGB, largeur, hauteur, true);
    {
        juce::Graphics g (image);
        e->paintEntireComponent (g, false); // renders and caches the backdrop
    }

    for (auto _ : etat)
    {
        juce::Graphics g (image);
        switch (travail)
        {
            case Travail::plancher:
                e->decor->dessiner (g, largeur, hauteur);
                break;
            case Travail::fenetre:
                e->paintEntireComponent (g, false);
                break;
            case Travail::courbe:
                g.reduceClipRegion (e->zoneCourbe);
                e->paintEntireComponent (g, false);
                break;
        }
        benchmark::DoNotOptimize (image.getPixelData());
    }

    etat.counters["ms"] = benchmark::Counter ((double) etat.iterations() * 1000.0,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class Rapport : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.counters.count ("ms") != 0)
                resultats.emplace_back (r.benchmark_name(), r.counters.at ("ms").value * 1.0e6);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> planchers;
        for (const auto& [nom, ms] : resultats)
            if (nom.rfind ("plancher", 0) == 0)
                planchers[nom.substr (nom.find ('/'))] = ms;

        std::printf ("\n%-28s %10s %12s\n", "peinture/taille", "ms", "x plancher");
        for (const auto& [nom, ms] : resultats)
        {
            const auto taille = nom.substr (nom.find ('/'));
            const auto plancher = planchers.count (taille) != 0 ? planchers[taille] : 0.0;
            std::printf ("%-28s %10.3f %12.2f\n", nom.c_str(), ms, plancher > 0.0 ? ms / plancher : 0.0);
        }
    }

private:
    std::vector<std::pair<std::string, double>> resultats;
};

} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const std::pair<const char*, Travail> travaux[] = { { "plancher", Travail::plancher },
                                                        { "fenetre", Travail::fenetre },
                                                        { "courbe", Travail::courbe } };
    for (const auto& [nom, travail] : travaux)
        for (const auto& [w, h] : { std::pair (720, 610), std::pair (1300, 900) })
            benchmark::RegisterBenchmark (
                (std::string (nom) + "/" + std::to_string (w) + "x" + std::to_string (h)).c_str(),
                [travail = travail, w = w, h = h] (benchmark::State& s) { mesurer (s, travail, w, h); })
                ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks (&rapport);
    benchmark::Shutdown();
    return 0;
}
