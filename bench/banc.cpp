// Speed of the engine through OndaraProcessor::processBlock, stereo at 48 kHz.
//
//   ondara_bench                      Google Benchmark: ns per stereo frame, and a
//                                     table of ratios to the floor of the same run
//   ondara_bench --callgrind N BLOC   one case (index N of --liste) for
//                                     valgrind --tool=callgrind --collect-atstart=no;
//                                     collection covers processBlock only
//   ondara_bench --liste              the cases, one per line

#include "cas.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace
{

constexpr int TRAMES_CALLGRIND = 48000 * 2;

void mesurer (benchmark::State& etat, const banc::Cas& cas, int taille)
{
    banc::Lecteur lecteur (cas, taille);

    for (auto _ : etat)
        lecteur.bloc();

    const auto trames = (double) etat.iterations() * taille;
    etat.counters["ns/trame"] =
        benchmark::Counter (trames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Console output, then each case as a ratio to the floor at the same block size.
class Rapport : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.counters.count ("ns/trame") != 0)
                resultats.emplace_back (r.benchmark_name(), r.counters.at ("ns/trame").value * 1.0e9);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> planchers;

        for (const auto& [nom, ns] : resultats)
            if (nom.find ("plancher") != std::string::npos)
                planchers[nom.substr (nom.rfind ('/'))] = ns;

        std::printf ("\n%-40s %12s %10s\n", "cas/bloc", "ns/trame", "x plancher");

        for (const auto& [nom, ns] : resultats)
        {
            const auto p = planchers.find (nom.substr (nom.rfind ('/')));
            std::printf (
                "%-40s %12.2f %10.2f\n", nom.c_str(), ns, p != planchers.end() ? ns / p->second : 0.0);
        }
    }

private:
    std::vector<std::pair<std::string, double>> resultats;
};

int callgrind (int indice, int taille)
{
    const auto cas = banc::tousLesCas();

    if (indice < 0 || indice >= (int) cas.size() || taille <= 0)
        return 2;

    banc::Lecteur lecteur (cas[(size_t) indice], taille);
    const int blocs = TRAMES_CALLGRIND / taille;

    for (int i = 0; i < blocs; ++i)
    {
        lecteur.bloc (true);
    }

    std::printf ("trames %d\n", blocs * taille);
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc == 2 && std::strcmp (argv[1], "--liste") == 0)
    {
        for (const auto& cas : banc::tousLesCas())
            std::printf ("%s\n", cas.nom.c_str());

        return 0;
    }

    if (argc == 4 && std::strcmp (argv[1], "--callgrind") == 0)
        return callgrind (std::atoi (argv[2]), std::atoi (argv[3]));

    for (const auto& cas : banc::tousLesCas())
        for (const int taille : { 64, 512 })
            benchmark::RegisterBenchmark ((cas.nom + "/" + std::to_string (taille)).c_str(),
                                          [cas, taille] (benchmark::State& e) { mesurer (e, cas, taille); });

    benchmark::Initialize (&argc, argv);
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks (&rapport);
    benchmark::Shutdown();
    return 0;
}
