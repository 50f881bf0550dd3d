// The LV2 bundle's metadata as an LV2 host reads it, through lilv: what hosts need
// for their own controls (whole-number choices, switches, units) and for routing
// the side-chain.

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Both prefixes end in "#", so LV2 + "toggled" is already the complete URI, which is what lilv
// compares.
const std::string LV2 = "http://lv2plug.in/ns/lv2core#";
const std::string UNITES = "http://lv2plug.in/ns/extensions/units#";

// One lilv world is loaded for the whole suite and shared through static members. The tests only
// query it, so neither depends on running after the other.
class MetadonneesLv2 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        monde = lilv_world_new();
        // A bundle URI has to end in a slash, as the relative URIs in its manifest are resolved
        // against it.
        const auto dossier = std::string (ONDARA_LV2) + "/";
        LilvNode* bundle = lilv_new_file_uri (monde, nullptr, dossier.c_str());
        lilv_world_load_bundle (monde, bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (monde, ONDARA_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (monde), uri);
        // Loads the data files the manifest refers to with rdfs:seeAlso. Without them, the direct
        // queries in objet and a could miss what those files state.
        lilv_world_load_resource (monde, uri);
        lilv_node_free (uri);
    }

    static void TearDownTestSuite()
    {
        lilv_world_free (monde);
        monde = nullptr;
    }

    // Owns one node and frees it at scope end, even when an ASSERT leaves the test early. Copying
    // is deleted because two owners would free the same node twice. A null node is fine:
    // lilv_node_free ignores it.
    struct Noeud
    {
        LilvNode* n;
        explicit Noeud (LilvNode* x) : n (x) {}
        ~Noeud() { lilv_node_free (n); }
        Noeud (const Noeud&) = delete;
        Noeud& operator= (const Noeud&) = delete;
    };

    // Noeud can be returned without a copy or move constructor because C++17 builds it directly in
    // the caller's variable.
    static Noeud uri (const std::string& texte) { return Noeud (lilv_new_uri (monde, texte.c_str())); }

    // The one object of (sujet, predicat), as text ("" when there is none).
    static std::string objet (const std::string& sujet, const std::string& predicat)
    {
        const auto s = uri (sujet);
        const auto p = uri (predicat);
        // The null object is the blank that lilv fills in. With several matches it returns just
        // one, so this does not reveal duplicates.
        const Noeud o (lilv_world_get (monde, s.n, p.n, nullptr));
        return o.n == nullptr ? "" : lilv_node_as_string (o.n);
    }

    // True when exactly this statement is loaded. valeur becomes a URI node, so a literal with the
    // same text does not match.
    static bool a (const std::string& sujet, const std::string& predicat, const std::string& valeur)
    {
        const auto s = uri (sujet);
        const auto p = uri (predicat);
        const auto o = uri (valeur);
        return lilv_world_ask (monde, s.n, p.n, o.n);
    }

    static inline LilvWorld* monde = nullptr;
    static inline const LilvPlugin* plugin = nullptr;
};

TEST_F (MetadonneesLv2, EntreeLateraleDeclareeEtNommee)
{
    ASSERT_NE (plugin, nullptr);
    const auto coteLateral = uri (LV2 + "isSideChain");
    const auto optionnel = uri (LV2 + "connectionOptional");

    const struct
    {
        const char* symbole;
        const char* nom;
        bool laterale;
    } ports[] = {
        { "audio_in_1", "Audio In 1", false },
        { "audio_in_2", "Audio In 2", false },
        { "audio_in_3", "Entrée latérale G", true },
        { "audio_in_4", "Entrée latérale D", true },
    };

    for (const auto& attendu : ports)
    {
        SCOPED_TRACE (attendu.symbole);
        const Noeud symbole (lilv_new_string (monde, attendu.symbole));
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbole.n);
        ASSERT_NE (port, nullptr);

        // One flag drives both checks: audio_in_3 must be a side-chain and optional, audio_in_1
        // neither.
        EXPECT_EQ (lilv_port_has_property (plugin, port, coteLateral.n), attendu.laterale);
        EXPECT_EQ (lilv_port_has_property (plugin, port, optionnel.n), attendu.laterale);
        const Noeud nom (lilv_port_get_name (plugin, port));
        EXPECT_STREQ (lilv_node_as_string (nom.n), attendu.nom);
    }

    const std::string groupe = std::string (ONDARA_LV2_URI) + ":input_group_";
    EXPECT_EQ (objet (groupe + "1", "http://www.w3.org/2000/01/rdf-schema#label"), "Entrée");
    EXPECT_EQ (objet (groupe + "2", "http://www.w3.org/2000/01/rdf-schema#label"), "Entrée latérale");
    EXPECT_EQ (objet (std::string (ONDARA_LV2_URI) + ":output_group_1",
                      "http://www.w3.org/2000/01/rdf-schema#label"),
               "Sortie");
}

TEST_F (MetadonneesLv2, ParametresDecritsPourLesControlesDeLHote)
{
    // Choices such as forme are integer and enumeration; switches such as ternaire are enumeration
    // and toggled but not integer; continuous values such as seuil have none of the three and
    // carry a unit instead.
    const struct
    {
        const char* id;
        bool entier, enumeration, bascule;
        const char* unite;
    } parametres[] = {
        { "quantite", false, false, false, "pc" }, { "forme", true, true, false, "" },
        { "vitesse", true, true, false, "" },      { "ternaire", false, true, true, "" },
        { "mode", true, true, false, "" },         { "seuil", false, false, false, "db" },
        { "ecoute", true, true, false, "" },       { "bande", false, true, true, "" },
        { "bas", false, false, false, "hz" },      { "haut", false, false, false, "hz" },
    };

    const auto propriete = LV2 + "portProperty";

    for (const auto& p : parametres)
    {
        SCOPED_TRACE (p.id);
        const auto sujet = std::string (ONDARA_LV2_URI) + ":" + p.id;
        EXPECT_TRUE (a (sujet, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type", LV2 + "Parameter"));
        // Comparing with the expected flag also catches a property that is present where it should
        // not be.
        EXPECT_EQ (a (sujet, propriete, LV2 + "integer"), p.entier);
        EXPECT_EQ (a (sujet, propriete, LV2 + "enumeration"), p.enumeration);
        EXPECT_EQ (a (sujet, propriete, LV2 + "toggled"), p.bascule);
        // An empty unite requires that objet finds no unit; "pc" requires UNITES + "pc".
        EXPECT_EQ (objet (sujet, UNITES + "unit"), *p.unite == 0 ? "" : UNITES + p.unite);
    }
}

} // namespace
