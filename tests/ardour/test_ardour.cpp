// Ondara in a real DAW: Ardour 7 builds sessions through its Lua tool (a tone
// track with Ondara inserted, as LV2 and as VST3, and a kick track), exports them
// with its export tool, and the exported sound is measured.
//
// Headless Lua has no import: the tracks' audio goes into the session by writing
// its sources, regions and playlist into the .ardour file. Ardour 7.3 itself
// sometimes writes a silent export or aborts while closing after one, with or
// without any plug-in, and under heavy load may leave breaks in the tracks' audio:
// such a run is retried, never taken for Ondara's result.

#include "engine/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/wait.h>

namespace
{

constexpr int TAUX = 48000;
constexpr int DUREE = 10 * TAUX;       // what is measured
constexpr int LONGUEUR = DUREE + 4800; // the session, a little longer
constexpr double FREQUENCE = 1000.0;   // the tone
constexpr double AMPLITUDE = 0.5;
constexpr int BATTEMENT = TAUX / 2;     // 120 BPM
constexpr int AVANCE = TAUX * 3 / 1000; // each dip begins 3 ms before its beat
constexpr int TOLERANCE = TAUX * 6 / 10000;

struct Sortie
{
    juce::String texte;
    int code = -1;
};

Sortie lancer (const juce::String& ligne)
{
    Sortie s;

    if (auto* tube = popen ((ligne + " 2>&1").toRawUTF8(), "r"))
    {
        char tampon[4096];

        while (const auto n = std::fread (tampon, 1, sizeof tampon, tube))
            s.texte += juce::String::fromUTF8 (tampon, (int) n);

        const int statut = pclose (tube);
        s.code = WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
    }

    return s;
}

juce::String entreGuillemets (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

void ecrireWav (const juce::File& fichier, const std::vector<float>& echantillons)
{
    fichier.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> flux (fichier.createOutputStream());
    ASSERT_NE (flux, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (wav.createWriterFor (flux.get(), TAUX, 1, 32, {}, 0));
    ASSERT_NE (ecrivain, nullptr);
    flux.release();
    const float* canaux[] = { echantillons.data() };
    ASSERT_TRUE (ecrivain->writeFromFloatArrays (canaux, 1, (int) echantillons.size()));
}

std::vector<float> lireWav (const juce::File& fichier)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> lecteur (
        wav.createReaderFor (fichier.createInputStream().release(), true));

    if (lecteur == nullptr)
        return {};

    juce::AudioBuffer<float> tampon (1, (int) lecteur->lengthInSamples);
    lecteur->read (&tampon, 0, tampon.getNumSamples(), 0, true, false);
    return { tampon.getReadPointer (0), tampon.getReadPointer (0) + tampon.getNumSamples() };
}

std::vector<float> ton()
{
    std::vector<float> v (LONGUEUR);

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (float) (AMPLITUDE *
                        std::sin (2.0 * juce::MathConstants<double>::pi * FREQUENCE * (double) i / TAUX));

    return v;
}

// A kick every half second, off the beat: at 0.25 s, 0.75 s...
std::vector<int> instantsKick()
{
    std::vector<int> t;

    for (int k = BATTEMENT / 2; k < DUREE; k += BATTEMENT)
        t.push_back (k);

    return t;
}

std::vector<float> kick()
{
    std::vector<float> v (LONGUEUR, 0.0f);

    for (const int debut : instantsKick())
        for (int i = 0; i < TAUX / 5; ++i)
        {
            const double t = (double) i / TAUX;
            v[(size_t) (debut + i)] +=
                (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t) *
                         std::exp (-t / 0.03));
        }

    return v;
}

// The gain Ondara applied to the tone, sample by sample: for a sine of constant
// amplitude A, x[i]² − x[i−1]·x[i+1] = A²·sin²(ω), whatever its phase.
std::vector<double> gains (const std::vector<float>& x)
{
    const double s = std::sin (2.0 * juce::MathConstants<double>::pi * FREQUENCE / TAUX);
    std::vector<double> g (x.size(), 1.0);

    for (size_t i = 1; i + 1 < x.size(); ++i)
    {
        const double a2 = (double) x[i] * (double) x[i] - (double) x[i - 1] * (double) x[i + 1];
        g[i] = std::sqrt (std::max (0.0, a2)) / s / AMPLITUDE;
    }

    return g;
}

// Where each dip begins: the last sample at full level before the gain falls well under it.
std::vector<int> debutsCreux (const std::vector<double>& g, int depuis, int jusqua)
{
    std::vector<int> debuts;
    bool plein = false;

    for (int i = depuis; i < jusqua; ++i)
    {
        if (g[(size_t) i] > 0.995)
            plein = true;
        else if (plein && g[(size_t) i] < 0.9)
        {
            int d = i;

            while (d > depuis && g[(size_t) d - 1] < 0.998)
                --d;

            debuts.push_back (d);
            plein = false;
        }
    }

    return debuts;
}

// Notches under 0.9 that are back at full level within a millisecond, after the
// region's 64-sample fade-in.
int compterRuptures (const std::vector<double>& g)
{
    int ruptures = 0;

    for (int i = 100; i < DUREE; ++i)
    {
        if (g[(size_t) i] >= 0.9 || g[(size_t) i - 1] < 0.9)
            continue;

        for (int j = i + 1; j < i + TAUX / 1000 && j < DUREE; ++j)
            if (g[(size_t) j] > 0.995)
            {
                ++ruptures;
                break;
            }
    }

    return ruptures;
}

void attendreDebuts (const std::vector<int>& vus, const std::vector<int>& attendus)
{
    juce::String liste;

    for (auto v : vus)
        liste << v << " ";

    ASSERT_EQ (vus.size(), attendus.size()) << liste;

    for (size_t k = 0; k < vus.size(); ++k)
        EXPECT_NEAR (vus[k], attendus[k], TOLERANCE) << "creux " << k;
}

struct Format
{
    const char* nom;
};

class Ardour : public ::testing::TestWithParam<Format>
{
protected:
    static void SetUpTestSuite()
    {
        // Ardour reads and writes its configuration and plug-in caches there.
        dossier = std::make_unique<juce::TemporaryFile>();
        const auto maison = dossier->getFile();
        maison.createDirectory();
        setenv ("HOME", maison.getFullPathName().toRawUTF8(), 1);

        for (const char* v : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
            unsetenv (v);

        const auto lv2 = maison.getChildFile (".lv2");
        lv2.createDirectory();
        juce::File (ONDARA_LV2).copyDirectoryTo (lv2.getChildFile ("Ondara.lv2"));
        setenv ("LV2_PATH", lv2.getFullPathName().toRawUTF8(), 1);

        // Ardour ignores its VST3 scan when the cache file, stamped in whole seconds,
        // looks older than the module: the copy is dated a few seconds back.
        const auto vst3 = maison.getChildFile (".vst3").getChildFile ("Ondara.vst3");
        vst3.getParentDirectory().createDirectory();
        juce::File (ONDARA_VST3).copyDirectoryTo (vst3);
        const auto avant = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (10);

        for (const auto& f : vst3.findChildFiles (juce::File::findFilesAndDirectories, true))
            f.setLastModificationTime (avant);

        vst3.setLastModificationTime (avant);
        scan = lancer (
            "LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -v -f " +
            entreGuillemets (vst3.getFullPathName()));
    }

    static void TearDownTestSuite()
    {
        dossier->getFile().deleteRecursively();
        dossier.reset();
    }

    static juce::File maison() { return dossier->getFile(); }

    // A session built by Ardour's Lua tool, then given its audio.
    juce::File construire (const juce::String& nom,
                           const juce::String& mode,
                           const std::map<juce::String, float>& reglages)
    {
        const auto session = maison().getChildFile (juce::String (GetParam().nom) + "-" + nom);
        session.deleteRecursively();
        juce::String ligne = "timeout 120 ardour7-lua " + entreGuillemets (ONDARA_SCRIPT) + " creer " +
                             entreGuillemets (session.getFullPathName()) + " " + GetParam().nom + " " + mode;

        for (const auto& [id, valeur] : reglages)
            ligne << " " << id << "=" << valeurArdour (id, valeur);

        const auto sortie = lancer (ligne);
        EXPECT_TRUE (sortie.texte.contains ("\ncree")) << ligne << "\n" << sortie.texte << scan.texte;

        if (mode == "sidechain")
        {
            EXPECT_TRUE (sortie.texte.contains ("laterale 2")) << sortie.texte;
        }

        const auto sons = session.getChildFile ("interchange")
                              .getChildFile (session.getFileName())
                              .getChildFile ("audiofiles");
        const auto t = ton();
        ecrireWav (sons.getChildFile ("ton-g.wav"), t);
        ecrireWav (sons.getChildFile ("ton-d.wav"), t);
        ecrireWav (sons.getChildFile ("kick.wav"), kick());
        placerLeSon (session.getChildFile ("essai.ardour"));
        return session;
    }

    // The value Ardour's control takes: LV2 properties are real values, VST3
    // parameters normalised.
    static float valeurArdour (const juce::String& id, float reel)
    {
        if (juce::String (GetParam().nom) == "LV2")
            return reel;

        OndaraProcessor p;
        auto* param = p.arbre.getParameter (id);
        return param == nullptr ? reel : param->convertTo0to1 (reel);
    }

    // Sources, whole-file regions, the tracks' playlists and the session range.
    static void placerLeSon (const juce::File& fichier)
    {
        auto xml = juce::XmlDocument::parse (fichier);
        ASSERT_NE (xml, nullptr);
        int id = xml->getIntAttribute ("id-counter") + 100;
        const juce::String longueur = "a" + juce::String ((int64_t) LONGUEUR * 5880) + "@a0";

        auto* sources = xml->getChildByName ("Sources");
        auto* regions = xml->getChildByName ("Regions");
        auto* listes = xml->getChildByName ("Playlists");
        auto* lieux = xml->getChildByName ("Locations");
        ASSERT_TRUE (sources != nullptr && regions != nullptr && listes != nullptr && lieux != nullptr);

        const auto source = [&] (const juce::String& nom)
        {
            auto* s = sources->createNewChildElement ("Source");
            s->setAttribute ("name", nom);
            s->setAttribute ("type", "audio");
            s->setAttribute ("flags", "");
            s->setAttribute ("id", ++id);
            s->setAttribute ("natural-position", "a0");
            s->setAttribute ("channel", 0);
            s->setAttribute ("origin", "");
            s->setAttribute ("gain", 1);
            return id;
        };

        const auto region =
            [&] (juce::XmlElement& parent, const juce::String& nom, const juce::Array<int>& ids, bool entier)
        {
            auto* r = parent.createNewChildElement ("Region");
            r->setAttribute ("name", nom);
            r->setAttribute ("muted", 0);
            r->setAttribute ("opaque", 1);
            r->setAttribute ("whole-file", entier ? 1 : 0);
            r->setAttribute ("start", "a0");
            r->setAttribute ("length", longueur);
            r->setAttribute ("sync-position", "a0");
            r->setAttribute ("ancestral-start", "a0");
            r->setAttribute ("ancestral-length", "a0@a0");
            r->setAttribute ("stretch", 1);
            r->setAttribute ("shift", 1);
            r->setAttribute ("layering-index", 0);
            r->setAttribute ("scale-amplitude", 1);
            r->setAttribute ("id", ++id);
            r->setAttribute ("type", "audio");
            r->setAttribute ("first-edit", "nothing");

            for (int c = 0; c < ids.size(); ++c)
            {
                r->setAttribute ("source-" + juce::String (c), ids[c]);
                r->setAttribute ("master-source-" + juce::String (c), ids[c]);
            }

            r->setAttribute ("channels", ids.size());
        };

        const juce::Array<int> tonIds{ source ("ton-g.wav"), source ("ton-d.wav") };
        const juce::Array<int> kickIds{ source ("kick.wav") };
        region (*regions, "ton", tonIds, true);
        region (*regions, "kick", kickIds, true);

        for (auto* liste : listes->getChildWithTagNameIterator ("Playlist"))
        {
            if (liste->getStringAttribute ("name") == "ton")
                region (*liste, "ton.1", tonIds, false);
            else if (liste->getStringAttribute ("name") == "kick")
                region (*liste, "kick.1", kickIds, false);
        }

        auto* lieu = lieux->createNewChildElement ("Location");
        lieu->setAttribute ("id", ++id);
        lieu->setAttribute ("name", "session");
        lieu->setAttribute ("start", "a0");
        lieu->setAttribute ("end", "a" + juce::String ((int64_t) LONGUEUR * 5880));
        lieu->setAttribute ("flags", "IsSessionRange");
        lieu->setAttribute ("locked", 0);
        lieu->setAttribute ("cue", 0);

        xml->setAttribute ("id-counter", id + 1);
        ASSERT_TRUE (xml->writeTo (fichier));
    }

    // The session's mix as Ardour's export tool renders it, in a process of its own.
    std::vector<float> exporter (const juce::File& session)
    {
        juce::String echecs;

        for (int essai = 0; essai < 3; ++essai)
        {
            const auto wav = session.getChildFile ("rendu.wav");
            wav.deleteFile();
            const auto sortie =
                lancer ("timeout 120 ardour7-export -b float -o " + entreGuillemets (wav.getFullPathName()) +
                        " " + entreGuillemets (session.getFullPathName()) + " essai");
            const auto son = lireWav (wav);
            float crete = 0.0f;

            for (const float x : son)
                crete = std::max (crete, std::abs (x));

            // Every dip of Ondara lasts tens of milliseconds: a notch that comes back to
            // full level within a millisecond is a break in the tone itself, which a
            // heavily loaded machine can leave in Ardour's export (its disk reader
            // falling behind in the exporting run).
            const int ruptures = (int) son.size() >= DUREE ? compterRuptures (gains (son)) : 0;

            // An abort while closing leaves a whole export behind: that one counts.
            if ((int) son.size() >= DUREE && crete > 0.1f && ruptures == 0)
                return son;

            echecs << "essai " << essai + 1 << " : code " << sortie.code << ", " << (int) son.size()
                   << " echantillons, crete " << crete << ", " << ruptures << " ruptures du son\n"
                   << sortie.texte.getLastCharacters (2000) << "\n";
        }

        ADD_FAILURE() << "Ardour n'a rendu aucun export utilisable en trois essais :\n" << echecs;
        return {};
    }

    // Ondara's parameters as Ardour reads them, in a new process.
    std::map<juce::String, double> lireParametres (const juce::File& session)
    {
        const auto sortie = lancer ("timeout 120 ardour7-lua " + entreGuillemets (ONDARA_SCRIPT) + " lire " +
                                    entreGuillemets (session.getFullPathName()));
        EXPECT_TRUE (sortie.texte.contains ("\nlu")) << sortie.texte;
        std::map<juce::String, double> valeurs;

        for (const auto& ligne : juce::StringArray::fromLines (sortie.texte))
            if (ligne.startsWith ("parametre "))
            {
                const auto mots = juce::StringArray::fromTokens (ligne, " ", "");
                valeurs[mots[1]] = mots[2].getDoubleValue();
            }

        return valeurs;
    }

    static inline std::unique_ptr<juce::TemporaryFile> dossier;
    static inline Sortie scan;
};

// One dip per beat at 120 BPM, each starting 3 ms ahead of its beat: 20 in 10 s.
TEST_P (Ardour, TempoUnCreuxParTempsAvantLeTemps)
{
    const auto son = exporter (construire ("tempo", "tempo", {}));
    ASSERT_GE ((int) son.size(), DUREE);
    const auto g = gains (son);

    // The first beat's dip began 3 ms before the start: under way at once.
    EXPECT_LT (*std::min_element (g.begin() + 10, g.begin() + BATTEMENT / 4), 0.5);

    std::vector<int> attendus;

    for (int k = 1; k * BATTEMENT - AVANCE < DUREE; ++k)
        attendus.push_back (k * BATTEMENT - AVANCE);

    attendreDebuts (debutsCreux (g, 10, DUREE), attendus);
}

// "Add side-chain" on the insert and a send from the kick track: a dip after each kick.
TEST_P (Ardour, SidechainUnCreuxApresChaqueKick)
{
    const auto son =
        exporter (construire ("sidechain", "sidechain", { { "mode", 1.0f }, { "vitesse", 3.0f } }));
    ASSERT_GE ((int) son.size(), DUREE);
    const auto debuts = debutsCreux (gains (son), 10, DUREE);
    const auto kicks = instantsKick();
    ASSERT_EQ (debuts.size(), kicks.size());

    for (size_t k = 0; k < kicks.size(); ++k)
    {
        EXPECT_GE (debuts[k], kicks[k]) << "creux " << k;
        EXPECT_LE (debuts[k], kicks[k] + TAUX / 100) << "creux " << k;
    }
}

// Five parameters set through Ardour, saved, and played by a new process: the
// sound follows them (Porte at 70 %, 1/8 in triplets), and Ardour reads them back.
TEST_P (Ardour, ReglagesSauvesEtRelus)
{
    const std::map<juce::String, float> reglages{ { "quantite", 70.0f },
                                                  { "forme", 5.0f },
                                                  { "vitesse", 3.0f },
                                                  { "ternaire", 1.0f },
                                                  { "seuil", -30.0f } };
    const auto session = construire ("reglages", "tempo", reglages);
    const auto son = exporter (session);
    ASSERT_GE ((int) son.size(), DUREE);
    const auto g = gains (son);

    const int periode = BATTEMENT / 3;
    std::vector<int> attendus;

    for (int k = 1; k * periode - AVANCE < DUREE; ++k)
        attendus.push_back (k * periode - AVANCE);

    attendreDebuts (debutsCreux (g, 10, DUREE), attendus);

    // The depth: the bottom of the gate, averaged over 2 ms (the estimate of the gain
    // wavers where it moves fast).
    double plusBas = 1.0, somme = 0.0;
    const int fenetre = TAUX / 500;

    for (int i = TAUX; i < DUREE; ++i)
    {
        somme += g[(size_t) i] - (i - TAUX >= fenetre ? g[(size_t) (i - fenetre)] : 0.0);

        if (i - TAUX >= fenetre)
            plusBas = std::min (plusBas, somme / fenetre);
    }

    EXPECT_NEAR (plusBas, 0.3, 0.02);

    // Ardour 7.3's LV2 property controls hold only what the host itself set, and do not
    // save it: they read 0 after a reload whatever the plug-in holds. Its VST3 controls
    // read the plug-in.
    if (juce::String (GetParam().nom) != "VST3")
        return;

    const auto lus = lireParametres (session);
    OndaraProcessor reference;

    for (const auto* id :
         { "quantite", "forme", "vitesse", "ternaire", "mode", "seuil", "ecoute", "bande", "bas", "haut" })
    {
        SCOPED_TRACE (id);
        auto* param = reference.arbre.getParameter (id);
        const auto it = reglages.find (id);
        const float reel =
            it != reglages.end() ? it->second : param->convertFrom0to1 (param->getDefaultValue());
        ASSERT_EQ (lus.count (id), 1u);
        EXPECT_NEAR (lus.at (id), valeurArdour (id, reel), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          Ardour,
                          ::testing::Values (Format{ "LV2" }, Format{ "VST3" }),
                          [] (const auto& cas) { return std::string (cas.param.nom); });

} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
