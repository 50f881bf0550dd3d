// The built VST3 and LV2 bundles, loaded by JUCE's own plug-in hosting and by
// lilv's lv2info, as a user's host would load them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

constexpr double TAUX = 48000.0;
constexpr int BLOC = 512;

const char* const NOMS[10] = { "Quantité",      "Forme",
                               "Vitesse",       "Ternaire",
                               "Déclenchement", "Seuil du déclencheur",
                               "Déclenché par", "Une bande seulement",
                               "Bande : début", "Bande : fin" };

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

struct Format
{
    const char* nom;
};

class Formats : public ::testing::TestWithParam<Format>
{
protected:
    static void SetUpTestSuite()
    {
        // Installed copies in the user's folders must not shadow the bundles under test.
        dossierPerso = std::make_unique<juce::TemporaryFile>();
        dossierPerso->getFile().createDirectory();
        setenv ("HOME", dossierPerso->getFile().getFullPathName().toRawUTF8(), 1);
        juceGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    static void TearDownTestSuite()
    {
        juceGui.reset();
        dossierPerso->getFile().deleteRecursively();
        dossierPerso.reset();
    }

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
        formats.push_back (std::move (format));
        EXPECT_TRUE (erreur.isEmpty()) << erreur;
        return instance;
    }

    static void regler (juce::AudioPluginInstance& instance, int indice, float normalise)
    {
        auto* param = instance.getParameters()[indice];
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalise);
        param->endChangeGesture();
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
    EXPECT_EQ (instance->getLatencySamples(), 288);

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 10);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (params[i]->getName (100), juce::String::fromUTF8 (NOMS[i])) << i;

    // Steps and end values of the ranges, as the host shows them.
    EXPECT_EQ (params[1]->getNumSteps(), 7);
    EXPECT_EQ (params[2]->getNumSteps(), 5);
    EXPECT_EQ (params[0]->getText (0.0f, 100).getFloatValue(), 0.0f);
    EXPECT_EQ (params[0]->getText (1.0f, 100).getFloatValue(), 100.0f);
    EXPECT_EQ (params[5]->getText (0.0f, 100).getFloatValue(), -60.0f);
    EXPECT_EQ (params[5]->getText (1.0f, 100).getFloatValue(), 0.0f);
    EXPECT_NEAR (params[9]->getDefaultValue(), 0.2127f, 0.001f);
    EXPECT_NEAR (params[0]->getDefaultValue(), 1.0f, 1.0e-6f);

    instance->releaseResources();
}

// With no depth the effect is a pure 6 ms delay: the host gets its input back,
// delayed by the latency it was told, with the side-chain bus on and off.
TEST_P (Formats, TraiteLeSonAvecEtSansEntreeLaterale)
{
    for (const bool laterale : { false, true })
    {
        SCOPED_TRACE (laterale ? "lateral actif" : "lateral coupe");
        auto instance = charger();
        ASSERT_NE (instance, nullptr);

        auto disposition = instance->getBusesLayout();
        ASSERT_EQ (disposition.inputBuses.size(), 2);
        disposition.inputBuses.getReference (1) =
            laterale ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (instance->setBusesLayout (disposition));

        regler (*instance, 0, 0.0f);
        instance->prepareToPlay (TAUX, BLOC);
        const int latence = instance->getLatencySamples();
        ASSERT_EQ (latence, 288);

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
                const auto x = (float) std::sin (0.05 * (b * BLOC + i));
                entree.push_back (x);
                tampon.setSample (0, i, x);
                tampon.setSample (1, i, -x);

                if (laterale)
                    tampon.setSample (2, i, 0.5f);
            }

            instance->processBlock (tampon, midi);
            sortie.insert (sortie.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + BLOC);
            EXPECT_EQ (tampon.getSample (1, BLOC - 1), -tampon.getSample (0, BLOC - 1));
        }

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

    // Some formats hand parameter changes to the plug-in with the next block.
    juce::AudioBuffer<float> tampon (juce::jmax (source->getTotalNumInputChannels(), 2), BLOC);
    juce::MidiBuffer midi;
    source->prepareToPlay (TAUX, BLOC);
    source->processBlock (tampon, midi);

    juce::MemoryBlock etat;
    source->getStateInformation (etat);
    ASSERT_GT (etat.getSize(), 0u);

    auto cible = charger();
    ASSERT_NE (cible, nullptr);
    cible->setStateInformation (etat.getData(), (int) etat.getSize());

    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (cible->getParameters()[i]->getValue(), source->getParameters()[i]->getValue(), 1.0e-6f)
            << i;

    EXPECT_EQ (cible->getParameters()[1]->getCurrentValueAsText(), "Porte");
}

INSTANTIATE_TEST_SUITE_P (Bundles,
                          Formats,
                          ::testing::Values (Format{ "VST3" }, Format{ "LV2" }),
                          [] (const auto& info) { return std::string (info.param.nom); });

// lilv's own tool reads the bundle as any LV2 host does.
TEST (Lv2, Lv2infoListeLePlugin)
{
    const auto dossier = juce::File (ONDARA_LV2).getParentDirectory().getFullPathName();
    const auto sortie = commande ("LV2_PATH='" + dossier + "' lv2info " + ONDARA_LV2_URI + " 2>&1");

    EXPECT_TRUE (sortie.contains ("Name:              Ondara")) << sortie;
    EXPECT_TRUE (sortie.contains ("Latency:")) << sortie;
    EXPECT_TRUE (sortie.contains ("http://lv2plug.in/ns/lv2core#reportsLatency")) << sortie;
    EXPECT_TRUE (sortie.contains ("Symbol:      audio_in_4")) << sortie;
    EXPECT_TRUE (sortie.contains ("Symbol:      audio_out_2")) << sortie;
}

// Scale points carry real values: an LV2 host's menu sets the shape it shows.
TEST (Lv2, PointsDeMenuEnValeursReelles)
{
    juce::String texte;

    for (const auto& f : juce::File (ONDARA_LV2).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        texte += f.loadFileAsString();

    const auto bloc = [&] (const juce::String& id)
    {
        const auto debut = texte.indexOf ("plug:" + id + "\n");
        return texte.substring (debut, texte.indexOf (debut, " .\n"));
    };

    const auto forme = bloc ("forme");
    ASSERT_TRUE (forme.contains ("lv2:scalePoint")) << forme;
    EXPECT_TRUE (forme.contains ("rdfs:label \"Porte\" ;\n\t\trdf:value 5 ;")) << forme;
    EXPECT_TRUE (forme.contains ("rdfs:label \"Perso\" ;\n\t\trdf:value 6 ;")) << forme;
    EXPECT_TRUE (bloc ("vitesse").contains ("rdfs:label \"1/8\" ;\n\t\trdf:value 3 ;"));
    EXPECT_TRUE (bloc ("bande").contains ("rdf:value 1 ;"));
    EXPECT_FALSE (texte.contains ("rdf:value 0.")) << texte;
}

} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
