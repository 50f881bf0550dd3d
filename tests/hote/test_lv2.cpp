// The built LV2 bundle's metadata as lilv reads it for a host, and the size of
// its binary.

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

const char* const NS_RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char* const NS_LV2 = "http://lv2plug.in/ns/lv2core#";

class Lv2Metadonnees : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Our bundle and the LV2 core specification (from lv2-dev), which
        // defines the plug-in classes; nothing else installed on the machine.
        monde = lilv_world_new();

        for (const auto& dossier : { std::string (ONDARA_LV2) + "/", std::string ("/usr/lib/lv2/core.lv2/") })
        {
            auto* bundle = lilv_new_file_uri (monde, nullptr, dossier.c_str());
            lilv_world_load_bundle (monde, bundle);
            lilv_node_free (bundle);
        }

        lilv_world_load_specifications (monde);
        lilv_world_load_plugin_classes (monde);

        uriPlugin = lilv_new_uri (monde, ONDARA_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (monde), uriPlugin);
    }

    void TearDown() override
    {
        for (auto* n : noeuds)
            lilv_node_free (n);

        lilv_node_free (uriPlugin);
        lilv_world_free (monde);
    }

    const LilvNode* uri (const std::string& espace, const char* nom)
    {
        noeuds.push_back (lilv_new_uri (monde, (espace + nom).c_str()));
        return noeuds.back();
    }

    // The nodes in the place left null of (sujet, predicat, objet), in the loaded bundle.
    std::vector<const LilvNode*>
    trouver (const LilvNode* sujet, const LilvNode* predicat, const LilvNode* objet = nullptr)
    {
        std::vector<const LilvNode*> resultat;
        auto* trouves = lilv_world_find_nodes (monde, sujet, predicat, objet);

        LILV_FOREACH (nodes, i, trouves)
        {
            noeuds.push_back (lilv_node_duplicate (lilv_nodes_get (trouves, i)));
            resultat.push_back (noeuds.back());
        }

        lilv_nodes_free (trouves);
        return resultat;
    }

    LilvWorld* monde = nullptr;
    LilvNode* uriPlugin = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::vector<LilvNode*> noeuds;
};

// Hosts sort their browsers by the plug-in's class.
TEST_F (Lv2Metadonnees, ClasseDynamique)
{
    ASSERT_NE (plugin, nullptr);
    const auto* classe = lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin));
    EXPECT_STREQ (lilv_node_as_uri (classe), (std::string (NS_LV2) + "DynamicsPlugin").c_str());
}

// Every range end, default and scale point of the ten parameters is a float
// literal, as a float parameter's must be.
TEST_F (Lv2Metadonnees, PlagesEnNombresFlottants)
{
    ASSERT_NE (plugin, nullptr);

    // Reading the plug-in's name loads its data file.
    lilv_node_free (lilv_plugin_get_name (plugin));

    int nombre = 0, points = 0;

    for (const auto* sujet : trouver (nullptr, uri (NS_RDF, "type"), uri (NS_LV2, "Parameter")))
    {
        ++nombre;
        SCOPED_TRACE (lilv_node_as_uri (sujet));

        for (const auto* cle : { "minimum", "maximum", "default" })
        {
            SCOPED_TRACE (cle);
            const auto valeurs = trouver (sujet, uri (NS_LV2, cle));
            ASSERT_EQ (valeurs.size(), 1u);
            EXPECT_TRUE (lilv_node_is_float (valeurs[0])) << lilv_node_as_string (valeurs[0]);
        }

        for (const auto* point : trouver (sujet, uri (NS_LV2, "scalePoint")))
        {
            const auto valeurs = trouver (point, uri (NS_RDF, "value"));
            ASSERT_EQ (valeurs.size(), 1u);
            EXPECT_TRUE (lilv_node_is_float (valeurs[0])) << lilv_node_as_string (valeurs[0]);
            ++points;
        }
    }

    EXPECT_EQ (nombre, 10);
    // forme 7, vitesse 5, mode 2, ecoute 2, two switches 2 each.
    EXPECT_EQ (points, 20);
}

// The silent buffer for unconnected side-chain ports is not stored in the file:
// the LV2 binary is about the size of the VST3 one, which has no such buffer.
TEST (Lv2Binaire, PasDeZerosDansLeFichier)
{
    const auto lv2 = std::filesystem::file_size (ONDARA_LV2_SO);
    const auto vst3 = std::filesystem::file_size (ONDARA_VST3_SO);
    const auto ecart = lv2 > vst3 ? lv2 - vst3 : vst3 - lv2;
    EXPECT_LT (ecart, 1u << 20) << "LV2 " << lv2 << " octets, VST3 " << vst3 << " octets";
}

} // namespace
