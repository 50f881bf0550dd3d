// The link to the companion program over real loopback sockets, seen from a test
// companion that has its own framing: the bytes on the wire, the ports, the
// messages, the companion's commands, reconnection, destruction and bad input.

#include "engine/Parametres.h"
#include "engine/PluginProcessor.h"
#include "engine/Utf8.h"
#include "tests/reseau/CompagnonEssai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{

using essai::attendreQue;
using essai::CompagnonEssai;
using essai::patienter;

using ondara::utf8;

// std::string can repeat a single character; this repeats a sequence of several bytes.
std::string repeter (const std::string& motif, int fois)
{
    std::string r;

    for (int k = 0; k < fois; ++k)
        r += motif;

    return r;
}

// Names come in the order the object holds them, so comparing the result checks the order of the
// JSON keys as well as their presence. Anything but an object gives an empty list.
std::vector<juce::String> cles (const juce::var& objet)
{
    std::vector<juce::String> resultat;

    if (auto* o = objet.getDynamicObject())
        for (const auto& p : o->getProperties())
            resultat.push_back (p.name.toString());

    return resultat;
}

// Gives a void value when the list is not an array or has no such id; reading a property from it
// then yields void too, and the expectation fails without a crash.
juce::var entree (const juce::var& liste, const juce::String& id)
{
    if (const auto* a = liste.getArray())
        for (const auto& e : *a)
            if (e.getProperty ("id", {}).toString() == id)
                return e;

    return {};
}

float reel (OndaraProcessor& p, const char* id)
{
    auto* param = p.arbre.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

// Takes a value in the parameter's units and sets it as the plug-in's own interface would, with
// the host notified.
void regler (OndaraProcessor& p, const char* id, float valeur)
{
    auto* param = p.arbre.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (valeur));
}

// Compares normalised values exactly, so even a tiny unwanted change shows.
bool tousParDefaut (OndaraProcessor& p)
{
    for (const auto* id : ondara::ID_PARAMETRES)
    {
        const auto* param = p.arbre.getParameter (id);

        if (param->getValue() != param->getDefaultValue())
            return false;
    }

    return true;
}

juce::AudioProcessor::TrackProperties piste (const juce::String& nom)
{
    juce::AudioProcessor::TrackProperties t;
    t.name = nom;
    return t;
}

// The pointer leads into c.trames, so it must be used before the next wait, when a new frame could
// move the vector's contents.
const essai::Trame* premierBonjour (const CompagnonEssai& c, int connexion)
{
    const auto bonjours = c.tramesDe ("bonjour", connexion);
    return bonjours.empty() ? nullptr : bonjours.front();
}

bool attendreBonjour (const CompagnonEssai& c, int connexion, int delaiMs)
{
    return attendreQue ([&] { return premierBonjour (c, connexion) != nullptr; }, delaiMs);
}

// What the processor tells its host about parameters, and from which thread.
struct Gestes : juce::AudioProcessorListener
{
    struct Evenement
    {
        char genre; // 'd'ebut, 'c'hangement, 'f'in
        int indice;
        bool filMessages;

        // Lets a test compare the whole recorded sequence with the expected one in a single
        // EXPECT_EQ.
        bool operator== (const Evenement& autre) const
        {
            return genre == autre.genre && indice == autre.indice && filMessages == autre.filMessages;
        }
    };

    std::vector<Evenement> evenements;

    void noter (char genre, int indice)
    {
        // The thread is noted at the moment of the call, since it cannot be found out afterwards.
        evenements.push_back (
            { genre, indice, juce::MessageManager::getInstance()->isThisTheMessageThread() });
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int indice, float) override
    {
        noter ('c', indice);
    }

    // Required by the listener interface; other changes to the processor are not recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int indice) override
    {
        noter ('d', indice);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int indice) override
    {
        noter ('f', indice);
    }
};

// Position in ID_PARAMETRES, which the tests expect to match the index the processor reports to
// its listeners. Gives -1 for an unknown id.
int indiceDe (const char* id)
{
    for (int i = 0; i < 10; ++i)
        if (juce::String (ondara::ID_PARAMETRES[i]) == id)
            return i;

    return -1;
}

// Every test picks its own free ports; the clients made meanwhile try them first.
class Liaison : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Six ports for the client to try, and a seventh that it must leave alone.
        base = essai::portsLibres (7);
        ASSERT_NE (base, 0);
        velkora::reseau::imposerPremierPort (base);
    }

    // GoogleTest calls this even after a failed assertion, so the imposed port does not carry over
    // to the next test.
    void TearDown() override { velkora::reseau::imposerPremierPort (0); }

    int base = 0;
};

} // namespace

TEST (LiaisonPorts, TexteDeLaVariable)
{
    // The fallback is 47860. The limits are 1025 and 65530, the last first port whose six ports
    // still fit, up to 65535. Blanks around the number are accepted; a sign, a leading zero or
    // trailing letters are not. Two rows catch wrap-around: 4294967297 is 2^32 + 1, and
    // 18446744073709601616 is 2^64 + 50000, which would pass for 50000 if cut to 64 bits.
    const struct
    {
        const char* texte;
        int port;
    } cas[] = {
        { nullptr, 47860 },
        { "", 47860 },
        { "50000", 50000 },
        { "1025", 1025 },
        { "1024", 47860 },
        { "mot", 47860 },
        { "-50000", 47860 },
        { "65530", 65530 },
        { "65531", 47860 },
        { "4294967297", 47860 },
        { " 50010", 50010 },
        { "50020 ", 50020 },
        { "50000abc", 47860 },
        { "18446744073709601616", 47860 },
        { "-9223372036854775808", 47860 },
        { "+50000", 47860 },
        { "050000", 47860 },
    };

    for (const auto& c : cas)
        EXPECT_EQ (velkora::reseau::portDepuisTexte (c.texte), c.port) << (c.texte ? c.texte : "(absente)");
}

// The variable is read once per process: a child process of this test program
// runs the client with it set and a companion on the sixth port only.
TEST (LiaisonPorts, LaVariableDEnvironnementDonneLesPorts)
{
    // The child runs this same test; this variable, set by the parent below, sends it into the
    // client's part.
    if (const char* port = std::getenv ("ONDARA_ESSAI_ENFANT_PORT"))
    {
        const int base = std::atoi (port);
        // Nothing listens on the first five ports. From 25000, the companions would be on 25005
        // and 25006, and the client must stop at 25005.
        CompagnonEssai sixieme (base + 5), septieme (base + 6);
        ASSERT_TRUE (sixieme.enEcoute() && septieme.enEcoute());

        velkora::reseau::Membre membre ("Ondara", "plugin", "1.0.0");
        membre.startThread (juce::Thread::Priority::low);
        ASSERT_TRUE (attendreBonjour (sixieme, 1, 3000));
        // Leaves the client time to go on to the seventh port, if it were to try one.
        patienter (300);
        EXPECT_EQ (septieme.nbConnexions(), 0);
        return;
    }

    const int base = essai::portsLibres (7);
    ASSERT_NE (base, 0);
    const auto texte = juce::String (base);

    ::setenv ("VELKORA_PORT_ESSAI", texte.toRawUTF8(), 1);
    ::setenv ("ONDARA_ESSAI_ENFANT_PORT", texte.toRawUTF8(), 1);

    juce::ChildProcess enfant;
    // The child copies the environment when it starts, so both variables are set just before this
    // call and removed just after it. The filter limits the child to this test.
    const bool lance = enfant.start (juce::StringArray{
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=LiaisonPorts.LaVariableDEnvironnementDonneLesPorts" });

    ::unsetenv ("VELKORA_PORT_ESSAI");
    ::unsetenv ("ONDARA_ESSAI_ENFANT_PORT");

    // Checked after the variables are removed: a failed ASSERT returns at once and would leave
    // them set for the tests that follow.
    ASSERT_TRUE (lance);

    if (! enfant.waitForProcessToFinish (20000))
    {
        enfant.kill();
        FAIL() << "le processus enfant ne s'est pas terminé";
    }

    const auto sortie = enfant.readAllProcessOutput();
    EXPECT_EQ (enfant.getExitCode(), 0u) << sortie;
    // The exit code is also 0 when the filter matches no test, so the text proves that one really
    // ran.
    EXPECT_TRUE (sortie.contains ("[  PASSED  ] 1 test")) << sortie;
}

TEST_F (Liaison, SixPortsEssayesDansLOrdre)
{
    // With several listeners the lowest offset must win: { 1, 2 } connects to +1. A listener on +6
    // is beyond the six ports and must stay without a connection.
    const struct
    {
        std::vector<int> ecoutes; // offsets from the first port
        int attendu;              // offset connected to, -1 for none
    } cas[] = {
        { { 5 }, 5 },
        { { 1, 2 }, 1 },
        { { 0, 3 }, 0 },
        { { 6 }, -1 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE ("attendu " + std::to_string (c.attendu));

        // Held by pointer because vivants keeps the address of each companion, which must not
        // change as the vector grows.
        std::vector<std::unique_ptr<CompagnonEssai>> compagnons;

        for (const int decalage : c.ecoutes)
        {
            compagnons.push_back (std::make_unique<CompagnonEssai> (base + decalage));
            ASSERT_TRUE (compagnons.back()->enEcoute());
        }

        velkora::reseau::Membre membre ("Ondara", "plugin", "1.0.0");
        membre.startThread (juce::Thread::Priority::low);

        if (c.attendu >= 0)
        {
            // Finds the companion that listens on the expected offset; the two vectors share the
            // same order.
            const auto it = std::find (c.ecoutes.begin(), c.ecoutes.end(), c.attendu);
            auto& cible = *compagnons[(size_t) (it - c.ecoutes.begin())];
            ASSERT_TRUE (attendreBonjour (cible, 1, 3000));
        }

        // A pass over the six ports takes a few milliseconds when nothing listens.
        patienter (400);

        // One connection on the expected port and none elsewhere: the client must neither open a
        // second link nor touch the other listeners.
        for (size_t i = 0; i < compagnons.size(); ++i)
            EXPECT_EQ (compagnons[i]->nbConnexions(), c.ecoutes[i] == c.attendu ? 1 : 0)
                << "port +" << c.ecoutes[i];
    }
}

TEST_F (Liaison, PremiereTrameBonjour)
{
    CompagnonEssai c (base);
    ASSERT_TRUE (c.enEcoute());
    OndaraProcessor p;
    ASSERT_TRUE (attendreQue ([&] { return ! c.trames.empty(); }, 3000));

    const auto& t = c.trames.front();
    // 0x56454C4B with its low byte first, written out by hand so that the check does not depend on
    // the test's own framing code.
    const unsigned char magie[] = { 0x4B, 0x4C, 0x45, 0x56 };
    EXPECT_TRUE (std::equal (magie, magie + 4, t.entete.begin()));

    // The length is decoded here a second time, from the raw header, and compared with the payload
    // that was cut.
    const auto taille = (size_t) t.entete[4] | (size_t) t.entete[5] << 8 | (size_t) t.entete[6] << 16 |
                        (size_t) t.entete[7] << 24;
    EXPECT_EQ (taille, t.charge.size());
    // The JSON must be on a single line.
    EXPECT_EQ (t.charge.find ('\n'), std::string::npos);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (t.charge.data(), (int) t.charge.size()));

    const auto bonjour = t.json();
    ASSERT_TRUE (bonjour.isObject()) << t.charge;
    EXPECT_EQ (cles (bonjour),
               (std::vector<juce::String>{
                   "type", "id", "plugin", "role", "version", "piste", "logiciel", "parametres" }));
    EXPECT_EQ (bonjour["type"].toString(), "bonjour");
    EXPECT_EQ (bonjour["id"].toString(), p.membre.id);
    EXPECT_EQ (bonjour["plugin"].toString(), "Ondara");
    EXPECT_EQ (bonjour["role"].toString(), "plugin");
    EXPECT_EQ (bonjour["version"].toString(), "1.0.0");
    EXPECT_EQ (bonjour["piste"].toString(), "");
    // A missing property would also turn into an empty string above, so the type shows that the
    // key really carries text.
    EXPECT_TRUE (bonjour["piste"].isString());
    // JUCE's answer for a host it does not recognise, as with this test program.
    EXPECT_EQ (bonjour["logiciel"].toString(), "Unknown");

    const auto id = bonjour["id"].toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
    EXPECT_EQ (id.substring (12, 13), "4"); // version-4 UUID
    // A second processor in the same process must get another identifier: it belongs to the
    // instance, not to the program.
    EXPECT_NE (OndaraProcessor().membre.id, id);

    // Expected defaults, in the order of ID_PARAMETRES, since the loop below pairs the two by
    // index. For a choice, brut is the position: Vitesse 2 is "1/4", one of 5 steps.
    const struct
    {
        const char* nom;
        double brut;
        const char* texte;
        int pas; // 0: the framework's default for continuous parameters
    } attendus[] = {
        { "Quantité", 100.0, "100 %", 0 },
        { "Forme", 0.0, "Classique", 7 },
        { "Vitesse", 2.0, "1/4", 5 },
        { "Ternaire", 0.0, "Off", 2 },
        { "Déclenchement", 0.0, "Tempo", 2 },
        { "Seuil du déclencheur", -24.0, "-24 dB", 0 },
        { "Déclenché par", 0.0, "Kick (le grave)", 2 },
        { "Une bande seulement", 0.0, "Off", 2 },
        { "Bande : début", 20.0, "20 Hz", 0 },
        { "Bande : fin", 150.0, "150 Hz", 0 },
    };

    const auto* liste = bonjour["parametres"].getArray();
    ASSERT_NE (liste, nullptr);
    ASSERT_EQ (liste->size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& e = liste->getReference (i);
        const auto& a = attendus[i];
        const auto* param = p.arbre.getParameter (ondara::ID_PARAMETRES[i]);
        SCOPED_TRACE (ondara::ID_PARAMETRES[i]);

        EXPECT_EQ (cles (e), (std::vector<juce::String>{ "id", "nom", "valeur", "brut", "texte", "pas" }));
        EXPECT_EQ (e["id"].toString(), ondara::ID_PARAMETRES[i]);
        EXPECT_EQ (e["nom"].toString(), utf8 (a.nom));
        // "valeur" is the normalised value and "brut" the same setting in the parameter's units;
        // both must describe the current state.
        EXPECT_NEAR ((double) e["valeur"], (double) param->getValue(), 1e-6);
        EXPECT_NEAR ((double) e["brut"], a.brut, 1e-4);
        EXPECT_EQ (e["texte"].toString(), a.texte);
        // A whole number in the JSON, not a decimal such as 5.0, which would convert to the same
        // int on the next line.
        EXPECT_TRUE (e["pas"].isInt() || e["pas"].isInt64());
        EXPECT_EQ ((int) e["pas"], a.pas != 0 ? a.pas : param->getNumSteps());
    }
}

TEST_F (Liaison, UnChangementDonneUnMessageParametres)
{
    CompagnonEssai c (base);
    ASSERT_TRUE (c.enEcoute());
    OndaraProcessor p;
    ASSERT_TRUE (attendreBonjour (c, 1, 3000));
    // The greeting already carries the parameters, so no separate message may follow it while
    // nothing changes.
    patienter (300);
    ASSERT_TRUE (c.tramesDe ("parametres").empty());

    const double debut = juce::Time::getMillisecondCounterHiRes();
    regler (p, "quantite", 40.0f);
    ASSERT_TRUE (attendreQue ([&] { return ! c.tramesDe ("parametres").empty(); }, 2000));

    // One poll every 250 ms, with room for a loaded machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - debut, 750.0);

    // Long enough for two more polls, which must not send the same list again.
    patienter (600);
    // These pointers are used before the next wait, during which a new frame could invalidate
    // them.
    auto recus = c.tramesDe ("parametres");
    ASSERT_EQ (recus.size(), 1u);

    const auto message = recus.front()->json();
    EXPECT_EQ (cles (message), (std::vector<juce::String>{ "type", "parametres" }));
    const auto quantite = entree (message["parametres"], "quantite");
    EXPECT_NEAR ((double) quantite["brut"], 40.0, 1e-4);
    EXPECT_EQ (quantite["texte"].toString(), "40 %");
    // One parameter changed, but the message carries the complete list of ten.
    EXPECT_EQ (message["parametres"].size(), 10);

    // There and back between two polls: the list sent last is still right.
    regler (p, "quantite", 70.0f);
    regler (p, "quantite", 40.0f);
    // Covers more than two polls. The count must still be 1, the message sent for the first
    // change.
    patienter (700);
    EXPECT_EQ (c.tramesDe ("parametres").size(), 1u);

    // A change of text alone (the edges are snapped) counts as well.
    regler (p, "haut", 1234.0f);
    ASSERT_TRUE (attendreQue ([&] { return c.tramesDe ("parametres").size() == 2; }, 2000));
    EXPECT_EQ (entree (c.tramesDe ("parametres").back()->json()["parametres"], "haut")["texte"].toString(),
               "1,2 kHz");
}

TEST_F (Liaison, LeCompagnonRegleLesParametres)
{
    CompagnonEssai c (base);
    ASSERT_TRUE (c.enEcoute());
    OndaraProcessor p;
    Gestes gestes;
    p.addListener (&gestes);
    ASSERT_TRUE (attendreBonjour (c, 1, 3000));

    // A value out of range is brought to the nearest limit: -100 dB gives -60. "brut" wins over
    // "valeur" as soon as it is present, even as null, which reads as 0, hence 0 dB in the third
    // row. Text that is not a number also reads as 0. The type is case-sensitive, and a command
    // without a type or a known parameter changes nothing.
    const struct
    {
        const char* json;
        const char* id; // nullptr: nothing may change
        float attendu;
    } cas[] = {
        { R"({"type": "regler", "parametre": "quantite", "valeur": 0.5})", "quantite", 50.0f },
        { R"({"type": "regler", "parametre": "seuil", "brut": -100})", "seuil", -60.0f },
        { R"({"type": "regler", "parametre": "seuil", "brut": null, "valeur": 0.25})", "seuil", 0.0f },
        { R"({"type": "regler", "parametre": "haut", "brut": 1000})", "haut", 1000.0f },
        { R"({"type": "regler", "parametre": "vitesse", "brut": 4})", "vitesse", 4.0f },
        { R"({"type": "regler", "parametre": "quantite", "valeur": -2})", "quantite", 0.0f },
        { R"({"type": "regler", "parametre": "vitesse", "valeur": "un peu"})", "vitesse", 0.0f },
        { R"({"type": "regler", "parametre": "inconnu", "valeur": 0.5})", nullptr, 0.0f },
        { R"({"type": "regler", "valeur": 0.5})", nullptr, 0.0f },
        { R"({"type": "REGLER", "parametre": "quantite", "valeur": 0.5})", nullptr, 0.0f },
        { R"({"parametre": "quantite", "valeur": 0.5})", nullptr, 0.0f },
        { R"({"type": "bienvenue"})", nullptr, 0.0f },
        { R"({"type": "autre", "parametre": "quantite", "valeur": 0.5})", nullptr, 0.0f },
    };

    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.json);

        // Back to the defaults before each row, so that the expected value is a real change:
        // quantite goes from 100 to 0 and vitesse from 2 to 0.
        for (const auto* id : ondara::ID_PARAMETRES)
        {
            auto* param = p.arbre.getParameter (id);
            param->setValueNotifyingHost (param->getDefaultValue());
        }

        // Done after the reset above, which the listener may record as well.
        gestes.evenements.clear();
        ASSERT_TRUE (c.envoyerJson (k.json));

        if (k.id != nullptr)
        {
            ASSERT_TRUE (attendreQue ([&] { return ! gestes.evenements.empty(); }, 2000));
            // Leaves a little time for surplus events, which the exact comparison below would
            // reveal.
            patienter (20);
            EXPECT_NEAR (reel (p, k.id), k.attendu, 1e-3);

            const int i = indiceDe (k.id);
            // One gesture start, one change and one gesture end, in that order and on the message
            // thread. Hosts rely on this bracketing to record automation.
            EXPECT_EQ (
                gestes.evenements,
                (std::vector<Gestes::Evenement>{ { 'd', i, true }, { 'c', i, true }, { 'f', i, true } }));
            continue;
        }

        // A command behind it shows when this one has been handled.
        ASSERT_TRUE (c.envoyerJson (R"({"type": "regler", "parametre": "ternaire", "valeur": 1})"));
        ASSERT_TRUE (attendreQue ([&] { return reel (p, "ternaire") > 0.5f; }, 2000));
        patienter (20);
        const int t = indiceDe ("ternaire");
        // The events of the second command alone: had the first one touched a parameter, its
        // events would stand before them.
        EXPECT_EQ (gestes.evenements,
                   (std::vector<Gestes::Evenement>{ { 'd', t, true }, { 'c', t, true }, { 'f', t, true } }));
    }

    // Ignored commands must not cost the connection; all rows went through the first one.
    EXPECT_EQ (c.nbConnexions(), 1);
    // gestes is destroyed before p, being declared after it, so it has to leave the listener list
    // first.
    p.removeListener (&gestes);
}

TEST_F (Liaison, NomDePiste)
{
    OndaraProcessor p;

    // Named while no companion listens: the name goes with the next greeting.
    patienter (100);
    p.updateTrackProperties (piste (utf8 ("Nappe « pad »")));

    CompagnonEssai c (base);
    ASSERT_TRUE (c.enEcoute());
    // A longer delay than in the other tests: the client found no one on its first passes and may
    // be waiting before the next.
    ASSERT_TRUE (attendreBonjour (c, 1, 4000));
    // The name given earlier must travel inside the greeting, not in a "piste" message sent ahead
    // of it.
    EXPECT_EQ (c.trames.front().type(), "bonjour");
    EXPECT_EQ (premierBonjour (c, 1)->json()["piste"].toString(), utf8 ("Nappe « pad »"));

    p.updateTrackProperties (piste ("Basse"));
    p.updateTrackProperties (piste ("Basse"));
    // Neither the repeated name nor the empty one may send a message, so these three calls must
    // yield a single "piste", with "Basse".
    p.updateTrackProperties (piste ({})); // the host gives no name
    ASSERT_TRUE (attendreQue ([&] { return ! c.tramesDe ("piste").empty(); }, 2000));
    patienter (300);

    auto pistes = c.tramesDe ("piste");
    ASSERT_EQ (pistes.size(), 1u);
    EXPECT_EQ (cles (pistes[0]->json()), (std::vector<juce::String>{ "type", "piste" }));
    EXPECT_EQ (pistes[0]->json()["piste"].toString(), "Basse");

    // The same name as in the greeting, but different from the last one sent, so it counts as a
    // change.
    p.updateTrackProperties (piste (utf8 ("Nappe « pad »")));
    ASSERT_TRUE (attendreQue ([&] { return c.tramesDe ("piste").size() == 2; }, 2000));
    EXPECT_EQ (c.tramesDe ("piste").back()->json()["piste"].toString(), utf8 ("Nappe « pad »"));
}

TEST_F (Liaison, CompagnonArreteEtRelance)
{
    auto c = std::make_unique<CompagnonEssai> (base);
    ASSERT_TRUE (c->enEcoute());
    OndaraProcessor p;
    ASSERT_TRUE (attendreBonjour (*c, 1, 3000));
    const auto id = premierBonjour (*c, 1)->json()["id"].toString();

    // Closes both the connection and the listener: the client loses its link and finds the port
    // shut when it tries again.
    c->fermer();
    regler (p, "quantite", 30.0f); // missed while away, carried by the next greeting
    ASSERT_TRUE (attendreQue ([&] { return ! p.membre.estConnecte(); }, 2000));
    patienter (300); // the client finds no one and waits

    // The new object is built before the old one is destroyed. It can take the same port because
    // fermer has already released it.
    c = std::make_unique<CompagnonEssai> (base);
    ASSERT_TRUE (c->enEcoute());
    // The count starts again at 1, since this is a new companion.
    ASSERT_TRUE (attendreBonjour (*c, 1, 4000));

    const auto bonjour = premierBonjour (*c, 1)->json();
    // The identifier lasts as long as the processor, so a companion can recognise an instance that
    // comes back.
    EXPECT_EQ (bonjour["id"].toString(), id);
    EXPECT_NEAR ((double) entree (bonjour["parametres"], "quantite")["brut"], 30.0, 1e-4);
    EXPECT_TRUE (p.membre.estConnecte());
}

TEST_F (Liaison, DestructionRapideEtSansFuite)
{
    // What the client's thread is doing when the processor is destroyed: finding every port shut,
    // blocked in a connection attempt, or linked.
    enum class Etat
    {
        personne,
        connexionEnCours,
        connecte
    };

    const struct
    {
        const char* nom;
        Etat etat;
    } cas[] = {
        { "personne n'écoute", Etat::personne },
        { "connexion en cours", Etat::connexionEnCours },
        { "connecté", Etat::connecte },
    };

    // JUCE's shared timer thread starts with the first parameter tree and stays.
    std::make_unique<OndaraProcessor>().reset();
    patienter (50);

    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.nom);
        // Taken after the warm-up above, so that threads and descriptors JUCE keeps for the whole
        // process are not counted as leaks.
        const int descripteurs = essai::nbDescripteurs();
        const int fils = essai::nbFils();

        {
            // These live in an inner block, so that the companions, the sockets and the processor
            // are all gone when the counts are compared.
            std::vector<std::unique_ptr<CompagnonEssai>> compagnons;
            std::vector<std::unique_ptr<juce::StreamingSocket>> bouchons;

            if (k.etat == Etat::connexionEnCours)
            {
                // Six listeners whose queue is full: each connection attempt runs to its time-out.
                for (int i = 0; i < 6; ++i)
                {
                    // With a backlog of 0, Linux still queues one connection, so the single socket
                    // opened below is enough to fill it.
                    compagnons.push_back (std::make_unique<CompagnonEssai> (base + i, 0));
                    // Without this, servir would accept the queued connection and free the place.
                    compagnons.back()->accepte = false;
                    ASSERT_TRUE (compagnons.back()->enEcoute());
                    bouchons.push_back (std::make_unique<juce::StreamingSocket>());
                    ASSERT_TRUE (bouchons.back()->connect ("127.0.0.1", base + i, 2000));
                }

                // A probe of the setup itself: the attempt must last its whole 150 ms, which shows
                // a full queue rather than a refused port. The 140 ms limit leaves room for timer
                // rounding.
                juce::StreamingSocket sonde;
                const double avant = juce::Time::getMillisecondCounterHiRes();
                ASSERT_FALSE (sonde.connect ("127.0.0.1", base, 150));
                ASSERT_GE (juce::Time::getMillisecondCounterHiRes() - avant, 140.0);
            }
            else if (k.etat == Etat::connecte)
            {
                compagnons.push_back (std::make_unique<CompagnonEssai> (base));
                ASSERT_TRUE (compagnons.back()->enEcoute());
            }

            auto p = std::make_unique<OndaraProcessor>();

            if (k.etat == Etat::connecte)
                ASSERT_TRUE (attendreBonjour (*compagnons[0], 1, 3000));
            else
                patienter (100);

            // Times the destruction alone, with the client already in the state under test.
            const double debut = juce::Time::getMillisecondCounterHiRes();
            p.reset();
            const double duree = juce::Time::getMillisecondCounterHiRes() - debut;

            // Well within the 3 s stop time-out: the thread ends by itself, it is never killed.
            EXPECT_LT (duree, 1000.0);

            if (k.etat == Etat::connecte)
            {
                // The connection must be closed by the client; the companion's own closings do not
                // enter this count.
                EXPECT_TRUE (attendreQue ([&] { return compagnons[0]->nbFermeturesClient() == 1; }, 1000));
            }

            // Leaves time for ended threads to disappear from /proc before they are counted.
            patienter (50);
        }

        EXPECT_EQ (essai::nbDescripteurs(), descripteurs);
        EXPECT_EQ (essai::nbFils(), fils);
    }
}

TEST_F (Liaison, EntreesInvalides)
{
    CompagnonEssai c (base);
    ASSERT_TRUE (c.enEcoute());
    OndaraProcessor p;
    // Must come before the audio thread starts, as it calls processBlock straight away.
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (attendreBonjour (c, 1, 3000));
    const auto id = premierBonjour (c, 1)->json()["id"].toString();

    // The audio thread runs all along.
    struct FilAudio
    {
        explicit FilAudio (OndaraProcessor& processeur)
            : fil (
                  [this, &processeur]
                  {
                      juce::AudioBuffer<float> tampon (2, 256);
                      juce::MidiBuffer midi;

                      while (! arreter.load())
                      {
                          // processBlock works in place, so the input is written again for each
                          // block.
                          for (int ch = 0; ch < 2; ++ch)
                              juce::FloatVectorOperations::fill (tampon.getWritePointer (ch), 0.5f, 256);

                          processeur.processBlock (tampon, midi);

                          for (int ch = 0; ch < 2; ++ch)
                              for (int i = 0; i < 256; ++i)
                                  fini = fini && std::isfinite (tampon.getSample (ch, i));

                          ++blocs;
                          juce::Thread::sleep (1);
                      }
                  })
        {
        }

        ~FilAudio()
        {
            // audio is declared after p, so the thread is stopped and joined before the processor
            // is destroyed.
            arreter = true;
            fil.join();
        }

        std::atomic<bool> arreter{ false };
        std::atomic<bool> fini{ true };
        std::atomic<int> blocs{ 0 };
        // Declared last on purpose: members are built in this order, and the thread reads the
        // three atomics as soon as it starts.
        std::thread fil;
    } audio (p);

    // Read once the audio thread exists, so that its stack is already part of the base figure.
    const auto memoire = essai::memoireVirtuelleMax();
    // A correct command, reused inside broken frames: if one were obeyed by mistake, quantite
    // would go from 100 to 50 % and tousParDefaut would fail.
    const std::string regle = R"({"type": "regler", "parametre": "quantite", "valeur": 0.5})";

    // Bad content in a sound frame is ignored; bad framing ends the connection. C1 9B decodes to
    // 5B, the code of '['. The length F0 FF FF 7F reads 0x7FFFFFF0, just under 2 GiB. The row over
    // 1 MiB sends its header and 100 bytes, so the refusal must come from the announced length.
    // Cutting at 20 bytes leaves 12 of the payload; cutting at 5 stops inside the length.
    const struct
    {
        const char* nom;
        std::string octets;
        bool fermerEnsuite; // the companion closes after sending
        bool rompt;         // the connection ends and the client comes back
    } cas[] = {
        { "JSON mal formé",
          essai::trame (R"({"type": "regler", "parametre": "quantite", "valeur": 0.5)"),
          false,
          false },
        { "tableau", essai::trame ("[" + regle + "]"), false, false },
        { "chaîne", essai::trame (R"("regler")"), false, false },
        { "nombre", essai::trame ("42"), false, false },
        { "UTF-8 invalide",
          essai::trame ("{\"type\": \"regler\", \"parametre\": \"quantite\xC3\", \"valeur\": 0.5}"),
          false,
          false },
        { "octet nul", essai::trame (regle + std::string (1, '\0') + "\xF0"), false, false },
        { "imbrication profonde", essai::trame (std::string (300000, '[')), false, false },
        // '[' in overlong UTF-8, which JUCE decodes as a bracket.
        { "imbrication en UTF-8 trop long", essai::trame (repeter ("\xC1\x9B", 300000)), false, false },
        { "nombre démesuré",
          essai::trame (
              R"({"type": "regler", "parametre": "quantite", "valeur": 123456789012345678901234567890})"),
          false,
          false },
        { "exposant démesuré",
          essai::trame (R"({"type": "regler", "parametre": "seuil", "brut": 1e123456789012})"),
          false,
          false },
        { "trame vide", essai::trame (""), false, false },
        { "mauvais nombre magique", essai::trame (regle, 0x4B4C4556), false, true },
        { "longueur démesurée puis rien", essai::trame ("").substr (0, 4) + "\xF0\xFF\xFF\x7F", false, true },
        { "longueur au-delà de 1 Mio",
          essai::trame (std::string ((1 << 20) + 1, ' ')).substr (0, 108),
          false,
          true },
        { "fermeture au milieu d'une trame", essai::trame (regle).substr (0, 20), true, true },
        { "fermeture au milieu de l'en-tête", essai::trame (regle).substr (0, 5), true, true },
    };

    // Number of the connection expected to be current; the greeting received above came on the
    // first.
    int connexion = 1;

    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.nom);
        const int blocsAvant = audio.blocs.load();
        const int fermeturesAvant = c.nbFermeturesClient();

        ASSERT_TRUE (c.envoyer (k.octets));

        if (k.fermerEnsuite)
            c.fermerClient();

        if (k.rompt)
        {
            // Connections are numbered in order of acceptance, so the greeting awaited is that of
            // the new link, not an older one.
            ++connexion;
            ASSERT_TRUE (attendreBonjour (c, connexion, 3000));
            EXPECT_EQ (premierBonjour (c, connexion)->json()["id"].toString(), id);

            // fermerClient does not add to this count, so it is checked when the client had to
            // break off by itself.
            if (! k.fermerEnsuite)
            {
                EXPECT_EQ (c.nbFermeturesClient(), fermeturesAvant + 1);
            }
        }
        else
        {
            // A good command on the same connection proves that the bad frame was skipped whole
            // and that the client is still aligned on frame starts.
            ASSERT_TRUE (c.envoyerJson (R"({"type": "regler", "parametre": "ternaire", "valeur": 1})"));
            ASSERT_TRUE (attendreQue ([&] { return reel (p, "ternaire") > 0.5f; }, 2000));
            // Puts the witness parameter back to its default, as the check on all parameters below
            // requires.
            regler (p, "ternaire", 0.0f);
            EXPECT_EQ (c.nbConnexions(), connexion);
        }

        EXPECT_TRUE (tousParDefaut (p));
        // At least one more block must be processed: bad input on the link may not stall the audio
        // thread.
        EXPECT_TRUE (attendreQue ([&] { return audio.blocs.load() > blocsAvant; }, 1000));
    }

    // The longest frame accepted: 1 MiB exactly.
    auto grande = regle;
    // Spaces after the JSON leave its meaning unchanged and bring the payload to 1048576 bytes,
    // one less than the length refused in the table.
    grande.resize (1 << 20, ' ');
    ASSERT_TRUE (c.envoyer (essai::trame (grande)));
    EXPECT_TRUE (attendreQue ([&] { return std::abs (reel (p, "quantite") - 50.0f) < 1e-3f; }, 3000));
    EXPECT_EQ (c.nbConnexions(), connexion);

    // The 2 GiB announced above were never reserved.
    EXPECT_LT (essai::memoireVirtuelleMax() - memoire, (std::int64_t) 256 << 20);

    EXPECT_TRUE (audio.fini.load());
}
