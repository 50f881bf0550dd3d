// The built VST3 and LV2 bundles, loaded by JUCE's own plug-in hosting and by
// lilv's lv2info, as a user's host would load them.

#include "tests/commun/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Checks that a host sees the same plug-in through either bundle format: names, ranges, latency,
// state, programs and samples. The parameterised tests run once per format and get their instance
// from charger, then address parameters by an index into NOMS. Changes made from the host side may
// need a block and a turn of the message loop to arrive, which unBloc provides. The sample
// comparison starts a separate reference program on the same scene and compares its output file
// byte for byte. The last tests read the LV2 bundle's description without creating an instance.
constexpr double TAUX = 48000.0;
constexpr int BLOC = 512;

// In the processor's own order. The indices used with trouver and regler, and the positions in a
// scene's valeurs, all follow it, so reordering this table would set the wrong parameters.
const char* const NOMS[10] = { "Quantité",      "Forme",
                               "Vitesse",       "Ternaire",
                               "Déclenchement", "Seuil du déclencheur",
                               "Déclenché par", "Une bande seulement",
                               "Bande : début", "Bande : fin" };

// Runs a shell command and returns what it wrote to standard output. The result is empty if the
// pipe can't be opened, and the exit status is not reported, so callers judge by the text.
juce::String commande (const juce::String& ligne)
{
    juce::String sortie;

    if (auto* tube = popen (ligne.toRawUTF8(), "r"))
    {
        char tampon[4096];

        while (const auto n = std::fread (tampon, 1, sizeof tampon, tube))
            sortie += juce::String::fromUTF8 (tampon, (int) n);

        pclose (tube);
    }

    return sortie;
}

// A parameter text as a number: "10,0 kHz" is 10000.
float nombre (const juce::String& texte)
{
    // getFloatValue reads a point as the decimal mark and stops at the unit, so a comma would
    // otherwise cut the number short.
    const float v = texte.replaceCharacter (',', '.').getFloatValue();
    return texte.contains ("kHz") ? v * 1000.0f : v;
}

// The name both selects the branch taken in charger and ends the test's name, so it must stay made
// of letters and digits.
struct Format
{
    const char* nom;
};

// The home folder and JUCE itself are set up once for the suite; the formats belong to each test.
class Formats : public ::testing::TestWithParam<Format>
{
protected:
    static void SetUpTestSuite()
    {
        // Installed copies in the user's folders must not shadow the bundles under test.
        dossierPerso = std::make_unique<juce::TemporaryFile>();
        // TemporaryFile only picks an unused name; the directory has to be made before HOME points
        // to it.
        dossierPerso->getFile().createDirectory();
        setenv ("HOME", dossierPerso->getFile().getFullPathName().toRawUTF8(), 1);
        // Comes after the change of HOME, so that JUCE starts with the temporary folder. It also
        // provides the message manager that unBloc runs.
        juceGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    // JUCE shuts down before its home folder goes. The folder is emptied explicitly because a
    // directory with content can't be removed by a plain delete.
    static void TearDownTestSuite()
    {
        juceGui.reset();
        dossierPerso->getFile().deleteRecursively();
        dossierPerso.reset();
    }

    // Returns a new instance with default settings, or null when the bundle holds no plug-in that
    // the format recognises. Each call scans again with a format of its own, so two instances in
    // one test share no format object.
    std::unique_ptr<juce::AudioPluginInstance> charger()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::String identifiant;

        if (juce::String (GetParam().nom) == "VST3")
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            identifiant = ONDARA_VST3;
        }
        else
        {
            format = std::make_unique<juce::LV2PluginFormat>();
            // An LV2 plug-in is looked up by URI and not by file, so the format must first have
            // read the folder that contains the bundle.
            format->searchPathsForPlugins (
                juce::FileSearchPath (juce::File (ONDARA_LV2).getParentDirectory().getFullPathName()),
                false,
                false);
            identifiant = ONDARA_LV2_URI;
        }

        format->findAllTypesForFile (types, identifiant);

        if (types.isEmpty())
            return {};

        juce::String erreur;
        auto instance = format->createInstanceFromDescription (*types[0], TAUX, BLOC, erreur);
        // Kept in the fixture so that the format outlives the instance, which is a local of the
        // test body and is destroyed first.
        formats.push_back (std::move (format));
        EXPECT_TRUE (erreur.isEmpty()) << erreur;
        return instance;
    }

    // Hosts may list the parameters in their own order (LV2 sorts them by URI).
    static juce::AudioProcessorParameter* trouver (juce::AudioPluginInstance& instance, int indice)
    {
        // Compares the displayed name, cut at 100 characters, which is longer than every entry of
        // NOMS.
        for (auto* param : instance.getParameters())
            if (param->getName (100) == juce::String::fromUTF8 (NOMS[indice]))
                return param;

        ADD_FAILURE() << "parametre absent : " << NOMS[indice];
        // Stands in for a missing parameter so that callers can use the result without a null
        // check; the failure is already recorded. It is static because its address is returned.
        static juce::AudioParameterFloat vide ({ "vide", 1 }, "vide", 0.0f, 1.0f, 0.0f);
        return &vide;
    }

    // The value is on the host's 0..1 scale, which may differ between formats for the same real
    // value. The gesture calls frame the change as a host does for a user's move.
    static void regler (juce::AudioPluginInstance& instance, int indice, float normalise)
    {
        auto* param = trouver (instance, indice);
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalise);
        param->endChangeGesture();
    }

    // Some formats hand parameter changes and latency to the other side with the
    // next block or through the message loop.
    static void unBloc (juce::AudioPluginInstance& instance)
    {
        // At least two channels, since the stereo output is written into the same buffer as the
        // input.
        juce::AudioBuffer<float> tampon (juce::jmax (instance.getTotalNumInputChannels(), 2), BLOC);
        tampon.clear();
        juce::MidiBuffer midi;
        instance.processBlock (tampon, midi);
        // Runs the message loop for 50 ms so that updates posted to the message thread are
        // delivered before the caller reads them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    std::vector<std::unique_ptr<juce::AudioPluginFormat>> formats;
    static inline std::unique_ptr<juce::TemporaryFile> dossierPerso;
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceGui;
};

TEST_P (Formats, ChargeEtAnnonceSesParametres)
{
    auto instance = charger();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Ondara");

    instance->prepareToPlay (TAUX, BLOC);
    unBloc (*instance);
    // 6 ms at 48000 Hz is 288 samples.
    EXPECT_EQ (instance->getLatencySamples(), 288);

    // The ten parameters with their names (the host may add its own bypass).
    const auto& params = instance->getParameters();
    EXPECT_GE (params.size(), 10);
    EXPECT_LE (params.size(), 11);

    // Called for its side effect: a name that is not found is recorded as a failure.
    for (int i = 0; i < 10; ++i)
        trouver (*instance, i);

    // The ends of the ranges and the defaults, as the host shows them.
    struct Bornes
    {
        int indice;
        float debut, fin, defaut;
    };

    for (const auto b : { Bornes{ 0, 0.0f, 100.0f, 100.0f },
                          Bornes{ 5, -60.0f, 0.0f, -24.0f },
                          Bornes{ 8, 20.0f, 10000.0f, 20.0f },
                          Bornes{ 9, 40.0f, 20000.0f, 150.0f } })
    {
        SCOPED_TRACE (NOMS[b.indice]);
        auto* param = trouver (*instance, b.indice);
        EXPECT_NEAR (nombre (param->getText (0.0f, 100)), b.debut, 0.5f);
        // From 10000 Hz up the text is in kHz with one decimal, so rounding can move it by 0.05
        // kHz, which is 50 Hz.
        EXPECT_NEAR (nombre (param->getText (1.0f, 100)), b.fin, b.fin >= 10000.0f ? 50.0f : 0.5f);
        EXPECT_NEAR (nombre (param->getText (param->getDefaultValue(), 100)), b.defaut, 0.5f);
    }

    // Choices count their values: shapes 0 to 6 make 7 steps and speeds 0 to 4 make 5.
    EXPECT_EQ (trouver (*instance, 1)->getNumSteps(), 7);
    EXPECT_EQ (trouver (*instance, 2)->getNumSteps(), 5);

    instance->releaseResources();
}

// With no depth the effect is a pure 6 ms delay: the host gets its input back,
// delayed by the latency it was told, with the side-chain bus on and off.
TEST_P (Formats, TraiteLeSonAvecEtSansEntreeLaterale)
{
    // A new instance for each pass, because the bus layout has to be settled before prepareToPlay.
    for (const bool laterale : { false, true })
    {
        SCOPED_TRACE (laterale ? "lateral actif" : "lateral coupe");
        auto instance = charger();
        ASSERT_NE (instance, nullptr);

        auto disposition = instance->getBusesLayout();
        ASSERT_EQ (disposition.inputBuses.size(), 2);
        // Index 1 is the side-chain; the size check above protects this access.
        disposition.inputBuses.getReference (1) =
            laterale ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (instance->setBusesLayout (disposition));

        regler (*instance, 0, 0.0f);
        instance->prepareToPlay (TAUX, BLOC);
        // This silent block lets the depth and the latency settle before they are relied on. It
        // also leaves only silence in the delay, which is what comes out ahead of the first sine
        // sample.
        unBloc (*instance);
        const int latence = instance->getLatencySamples();
        ASSERT_EQ (latence, 288);

        // Processing is in place, so the buffer must hold the larger side: 4 channels with the
        // side-chain, 2 without.
        const int canaux =
            juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        EXPECT_EQ (instance->getTotalNumInputChannels(), laterale ? 4 : 2);

        std::vector<float> entree, sortie;
        juce::MidiBuffer midi;

        for (int b = 0; b < 8; ++b)
        {
            juce::AudioBuffer<float> tampon (canaux, BLOC);
            tampon.clear();

            for (int i = 0; i < BLOC; ++i)
            {
                // The phase runs on across blocks, so a sample lost or repeated at a block edge
                // would break the comparison.
                const auto x = (float) std::sin (0.05 * (b * BLOC + i));
                entree.push_back (x);
                tampon.setSample (0, i, x);
                // The right channel is the left one negated, so swapped or mixed channels would
                // show. The constant on the side-chain would likewise show if it leaked into the
                // output.
                tampon.setSample (1, i, -x);

                if (laterale)
                    tampon.setSample (2, i, 0.5f);
            }

            instance->processBlock (tampon, midi);
            sortie.insert (sortie.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + BLOC);
            EXPECT_EQ (tampon.getSample (1, BLOC - 1), -tampon.getSample (0, BLOC - 1));
        }

        // Exact equality is meant, since a pure delay does no arithmetic on the samples:
        // sortie[288] must be entree[0], and so on to the end of the 4096 samples.
        for (size_t i = (size_t) latence; i < sortie.size(); ++i)
            ASSERT_EQ (sortie[i], entree[i - (size_t) latence]) << i;

        instance->releaseResources();
    }
}

TEST_P (Formats, EtatAllerRetour)
{
    auto source = charger();
    ASSERT_NE (source, nullptr);
    regler (*source, 1, 5.0f / 6.0f); // Porte
    regler (*source, 5, 0.25f);       // -45 dB
    regler (*source, 8, 0.5f);        // 447 Hz
    source->prepareToPlay (TAUX, BLOC);
    // Lets the three changes reach the plug-in before its state is saved.
    unBloc (*source);

    juce::MemoryBlock etat;
    source->getStateInformation (etat);
    ASSERT_GT (etat.getSize(), 0u);

    // A second instance, still on its defaults, so that matching values can only come from the
    // restored state.
    auto cible = charger();
    ASSERT_NE (cible, nullptr);
    cible->prepareToPlay (TAUX, BLOC);
    cible->setStateInformation (etat.getData(), (int) etat.getSize());
    // Brings the restored values back to the host's side, where the texts below are read.
    unBloc (*cible);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (trouver (*cible, i)->getCurrentValueAsText(),
                   trouver (*source, i)->getCurrentValueAsText())
            << i;

    // Guards against a comparison that proves nothing: the restored shape must differ from that of
    // a fresh instance. The temporary instance lives until the end of this expression, long enough
    // for its text to be read.
    EXPECT_NE (trouver (*cible, 1)->getCurrentValueAsText(),
               trouver (*charger(), 1)->getCurrentValueAsText());
}

// What a host's program menu lists. JUCE's VST3 host only reads program names
// through a program-change parameter, which JUCE's wrapper publishes from two
// programs on; a VST3 host (and Steinberg's validator) reads the program list of
// the plug-in's unit interface, as done here.
std::vector<juce::String> programmes (juce::AudioPluginInstance& instance, bool vst3)
{
    // An empty list means either no program or an interface that couldn't be reached. The caller
    // expects exactly one name, so both cases fail there.
    std::vector<juce::String> noms;

    if (! vst3)
    {
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            noms.push_back (instance.getProgramName (i));

        return noms;
    }

    using namespace Steinberg;

    // JUCE hands over the format's native object through a visitor. The pointer stays null if the
    // instance isn't a VST3 client.
    struct Visiteur : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { composant = client.getIComponentPtr(); }
        Vst::IComponent* composant = nullptr;
    } visiteur;

    instance.getExtensions (visiteur);
    auto* composant = visiteur.composant;
    // A successful queryInterface adds a reference, which the release at the end gives back. The
    // return just below happens only when none was taken.
    Vst::IUnitInfo* unites = nullptr;

    if (composant == nullptr ||
        composant->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&unites)) != kResultOk)
        return noms;

    for (int32 l = 0; l < unites->getProgramListCount(); ++l)
    {
        Vst::ProgramListInfo liste{};

        if (unites->getProgramListInfo (l, liste) != kResultOk)
            continue;

        for (int32 k = 0; k < liste.programCount; ++k)
        {
            // Zeroed first, so the text is terminated even if the call writes nothing.
            Vst::String128 nom{};
            const bool lu = unites->getProgramName (liste.id, k, nom) == kResultOk;
            // An unreadable name becomes a question mark instead of being dropped, so the number
            // of programs stays right and the mismatch is visible.
            noms.push_back (lu ? juce::String (juce::CharPointer_UTF16 (
                                     reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (nom)))
                               : juce::String ("?"));
        }
    }

    unites->release();
    return noms;
}

// The host's program menu shows the one program by its name; choosing it
// changes nothing.
TEST_P (Formats, UnProgrammeNomme)
{
    auto instance = charger();
    ASSERT_NE (instance, nullptr);
    const bool vst3 = juce::String (GetParam().nom) == "VST3";
    // Comparing whole vectors checks the number of programs and the name at once.
    EXPECT_EQ (programmes (*instance, vst3), std::vector<juce::String>{ juce::String::fromUTF8 ("Réglage") });

    instance->prepareToPlay (TAUX, BLOC);
    // Moves the shape off its default, so that a program change which reset the parameters would
    // be noticed.
    regler (*instance, 1, 5.0f / 6.0f); // Porte
    unBloc (*instance);
    const auto avant = trouver (*instance, 1)->getCurrentValueAsText();
    instance->setCurrentProgram (0);
    unBloc (*instance);
    EXPECT_EQ (trouver (*instance, 1)->getCurrentValueAsText(), avant);
    instance->releaseResources();
}

// Parameters set through the host give the same samples as the processor driven
// directly with the same settings.
TEST_P (Formats, MemesEchantillonsQueLeProcesseurSeul)
{
    const bool vst3 = juce::String (GetParam().nom) == "VST3";
    // The real ranges, in the order of NOMS, for turning a scene's value into the host's scale.
    // Indices 8 and 9 are the band edges.
    const float debut[10] = { 0, 0, 0, 0, 0, -60, 0, 0, 20, 40 };
    const float fin[10] = { 100, 6, 4, 1, 1, 0, 1, 1, 10000, 20000 };

    std::vector<float> entree[4];

    for (int c = 0; c < 4; ++c)
        entree[c] = scene::canal (c);

    for (int n = 0; n < (int) std::size (scene::REGLAGES); ++n)
    {
        const auto& reglage = scene::REGLAGES[n];
        SCOPED_TRACE (reglage.nom);

        // Loaded anew for each scene so that no delay or detector content carries over from the
        // one before.
        auto instance = charger();
        ASSERT_NE (instance, nullptr);
        auto disposition = instance->getBusesLayout();
        disposition.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (instance->setBusesLayout (disposition));

        // A VST3 host speaks the plug-in's own 0..1 scale (logarithmic for the band
        // edges); an LV2 host maps the declared range linearly.
        for (int i = 0; i < 10; ++i)
        {
            auto* param = trouver (*instance, i);
            const bool bord = i >= 8;
            // Linear case: a threshold of -24 gives (-24 + 60) / 60 = 0.6. For the VST3 band edges
            // the parameter converts the number itself, so its curve is not copied here.
            const float normalise = vst3 && bord ? param->getValueForText (juce::String (reglage.valeurs[i]))
                                                 : (reglage.valeurs[i] - debut[i]) / (fin[i] - debut[i]);
            param->beginChangeGesture();
            param->setValueNotifyingHost (normalise);
            param->endChangeGesture();
        }

        // No unBloc after this, unlike in the other tests: the reference plays the scene's first
        // block straight after preparing, and an extra block here would put the two out of step.
        instance->prepareToPlay (scene::TAUX, scene::BLOC);

        std::vector<float> sortie;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> tampon (4, scene::BLOC);

        for (int b = 0; b < scene::BLOCS; ++b)
        {
            // All four channels are copied again for each block, because the output has
            // overwritten the buffer.
            for (int c = 0; c < 4; ++c)
                tampon.copyFrom (c, 0, entree[c].data() + b * scene::BLOC, scene::BLOC);

            instance->processBlock (tampon, midi);

            // Stores one block of the left channel and then one of the right, the layout the
            // reference program writes.
            for (int c = 0; c < 2; ++c)
                sortie.insert (
                    sortie.end(), tampon.getReadPointer (c), tampon.getReadPointer (c) + scene::BLOC);
        }

        const juce::TemporaryFile fichier;
        juce::ChildProcess reference;
        // Passes the scene's index, which the program uses in the same table.
        ASSERT_TRUE (reference.start (
            juce::StringArray{ ONDARA_REFERENCE, juce::String (n), fichier.getFile().getFullPathName() }));
        reference.waitForProcessToFinish (60000);
        // The program returns 1 if it can't write its file completely and 2 for a wrong number of
        // arguments.
        ASSERT_EQ (reference.getExitCode(), 0u);

        juce::MemoryBlock attendu;
        ASSERT_TRUE (fichier.getFile().loadFileAsData (attendu));
        // Checked before memcmp, which would otherwise read past the shorter buffer.
        ASSERT_EQ (attendu.getSize(), sortie.size() * sizeof (float));
        // Compares bits and not values, so even a zero of the other sign counts as a difference.
        EXPECT_EQ (std::memcmp (attendu.getData(), sortie.data(), attendu.getSize()), 0);

        // The scene does dip: the comparison is not between two silences.
        EXPECT_LT (*std::min_element (sortie.begin(), sortie.end()), -0.1f);
        instance->releaseResources();
    }
}

// The lambda ends each test's name with VST3 or LV2 instead of a number.
INSTANTIATE_TEST_SUITE_P (Bundles,
                          Formats,
                          ::testing::Values (Format{ "VST3" }, Format{ "LV2" }),
                          [] (const auto& cas) { return std::string (cas.param.nom); });

// lilv's own tool reads the bundle as any LV2 host does.
TEST (Lv2, Lv2infoListeLePlugin)
{
    const auto dossier = juce::File (ONDARA_LV2).getParentDirectory().getFullPathName();
    // LV2_PATH limits the search to the bundle's folder, so an installed copy can't answer in its
    // place. Error output is merged in so that it appears in the failure message.
    const auto sortie = commande ("LV2_PATH='" + dossier + "' lv2info " + ONDARA_LV2_URI + " 2>&1");

    EXPECT_TRUE (sortie.contains ("Name:              Ondara")) << sortie;
    EXPECT_TRUE (sortie.contains ("Has latency:       yes")) << sortie;
    EXPECT_TRUE (sortie.contains ("http://lv2plug.in/ns/lv2core#reportsLatency")) << sortie;
    EXPECT_TRUE (sortie.contains ("Symbol:      audio_in_4")) << sortie;
    EXPECT_TRUE (sortie.contains ("Symbol:      audio_out_2")) << sortie;
}

// Scale points carry real values: an LV2 host's menu sets the shape it shows.
TEST (Lv2, PointsDeMenuEnValeursReelles)
{
    juce::String texte;

    // Joins all the Turtle files, so the test doesn't depend on which of them describes the
    // parameters.
    for (const auto& f : juce::File (ONDARA_LV2).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        texte += f.loadFileAsString();

    const auto bloc = [&] (const juce::String& id)
    {
        // The line break after the name stops a match on a longer name with the same beginning.
        // The block ends at the first full stop that closes a Turtle statement.
        const auto debut = texte.indexOf ("plug:" + id + "\n");
        return texte.substring (debut, texte.indexOf (debut, " .\n"));
    };

    const auto forme = bloc ("forme");
    ASSERT_TRUE (forme.contains ("lv2:scalePoint")) << forme;
    EXPECT_TRUE (forme.contains ("rdfs:label \"Porte\" ;\n\t\trdf:value 5.0 ;")) << forme;
    EXPECT_TRUE (forme.contains ("rdfs:label \"Perso\" ;\n\t\trdf:value 6.0 ;")) << forme;
    EXPECT_TRUE (bloc ("vitesse").contains ("rdfs:label \"1/8\" ;\n\t\trdf:value 3.0 ;"));
    EXPECT_TRUE (bloc ("bande").contains ("rdf:value 1.0 ;"));

    // No value left on the 0..1 scale.
    for (int p = texte.indexOf ("rdf:value "); p >= 0; p = texte.indexOf (p + 1, "rdf:value "))
    {
        // "rdf:value " is 10 characters long, so the number starts at p + 10.
        const auto v = texte.substring (p + 10).getDoubleValue();
        // Real choice values are whole numbers. A normalised one such as 5 / 6 would read as about
        // 0.833 and fail.
        EXPECT_EQ (v, std::round (v)) << texte.substring (p, p + 20);
    }
}

} // namespace

// JUCE is not started here: the Formats suite does it itself, once HOME has been changed.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
