// The parameter table as the host sees it, the frequency ranges and texts, and
// how raw values read back.

#include "engine/Parametres.h"
#include "engine/PluginProcessor.h"
#include "engine/Utf8.h"
#include "engine/Vitesses.h"

#include <gtest/gtest.h>

namespace
{

using ondara::utf8;

// One row describes one parameter in plain units. An empty choix marks a number or a switch, and a
// non-empty one makes the test look for a choice parameter.
struct LigneParametre
{
    const char* id;
    const char* nom;
    float debut, fin, defaut;
    const char* unite;
    std::vector<const char*> choix;
};

// The row number is the host's parameter index, so order matters: the test below looks for its
// switches at rows 3 and 7.
const std::vector<LigneParametre> TABLE = {
    { "quantite", "Quantité", 0, 100, 100, "%", {} },
    { "forme", "Forme", 0, 6, 0, "", { "Classique", "Court", "Long", "Doux", "Rampe", "Porte", "Perso" } },
    { "vitesse", "Vitesse", 0, 4, 2, "", { "1/1", "1/2", "1/4", "1/8", "1/16" } },
    { "ternaire", "Ternaire", 0, 1, 0, "", {} },
    { "mode", "Déclenchement", 0, 1, 0, "", { "Tempo", "Sidechain" } },
    { "seuil", "Seuil du déclencheur", -60, 0, -24, "dB", {} },
    { "ecoute", "Déclenché par", 0, 1, 0, "", { "Kick (le grave)", "Autre instrument (tout le son)" } },
    { "bande", "Une bande seulement", 0, 1, 0, "", {} },
    { "bas", "Bande : début", 20, 10000, 20, "", {} },
    { "haut", "Bande : fin", 40, 20000, 150, "", {} },
};

TEST (Parametres, TableDansLOrdreDeLHote)
{
    OndaraProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) TABLE.size());

    for (size_t i = 0; i < TABLE.size(); ++i)
    {
        const auto& ligne = TABLE[i];
        SCOPED_TRACE (ligne.id);
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), ligne.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getName (100), utf8 (ligne.nom));
        EXPECT_EQ (param->getLabel(), ligne.unite);
        EXPECT_FLOAT_EQ (param->getNormalisableRange().start, ligne.debut);
        EXPECT_FLOAT_EQ (param->getNormalisableRange().end, ligne.fin);
        // getDefaultValue is a 0..1 position, so it goes through the range first; the raw value
        // read below is already in plain units.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), ligne.defaut);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (p.arbre.getRawParameterValue (ligne.id)->load(), ligne.defaut);

        if (! ligne.choix.empty())
        {
            auto* choix = dynamic_cast<juce::AudioParameterChoice*> (param);
            ASSERT_NE (choix, nullptr);
            ASSERT_EQ (choix->choices.size(), (int) ligne.choix.size());

            for (size_t c = 0; c < ligne.choix.size(); ++c)
                EXPECT_EQ (choix->choices[(int) c], utf8 (ligne.choix[c]));
        }
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[3]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[7]), nullptr);
    EXPECT_EQ (p.arbre.state.getType().toString(), "ONDARA");
}

TEST (Parametres, PasEntiersDesReglagesLineaires)
{
    OndaraProcessor p;

    for (const auto* id : { "quantite", "seuil" })
    {
        SCOPED_TRACE (id);
        auto* param = p.arbre.getParameter (id);
        EXPECT_FLOAT_EQ (param->getNormalisableRange().interval, 1.0f);
        // Adding 10.4 lands between two steps: quantite goes from 10.4 to 10 and seuil from -49.6
        // to -50, the nearest whole number in both cases.
        param->setValueNotifyingHost (param->convertTo0to1 (param->getNormalisableRange().start + 10.4f));
        EXPECT_FLOAT_EQ (p.arbre.getRawParameterValue (id)->load(),
                         param->getNormalisableRange().start + 10.0f);
    }
}

TEST (PlageLog, MilieuxEtPositions)
{
    const auto bas = ondara::plageLog (20.0f, 10000.0f);
    const auto haut = ondara::plageLog (40.0f, 20000.0f);

    // Halfway on a logarithmic range is the geometric mean: sqrt (20 x 10000) = 447.2, snapped to
    // 447, and sqrt (40 x 20000) = 894.4, snapped to 894.
    EXPECT_FLOAT_EQ (bas.snapToLegalValue (bas.convertFrom0to1 (0.5f)), 447.0f);
    EXPECT_FLOAT_EQ (haut.snapToLegalValue (haut.convertFrom0to1 (0.5f)), 894.0f);
    // The default 150 Hz sits at ln (150 / 40) / ln (20000 / 40) = 1.3218 / 6.2146 = 0.2127.
    EXPECT_NEAR (haut.convertTo0to1 (150.0f), 0.2127f, 0.0001f);
    EXPECT_FLOAT_EQ (bas.convertTo0to1 (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (bas.convertTo0to1 (50000.0f), 1.0f);
    EXPECT_FLOAT_EQ (bas.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_NEAR (bas.convertFrom0to1 (1.0f), 10000.0f, 0.01f);
}

TEST (PlageLog, AimantageSousEtAuDessusDeMilleHertz)
{
    struct Cas
    {
        float entree, attendu;
    };

    const auto plage = ondara::plageLog (20.0f, 10000.0f);

    // Below 1000 Hz the step is 1 Hz, above it 10 Hz, and a half goes up: 447.5 gives 448 and 1235
    // gives 1240. 999.6 rounds onto the boundary itself, and values outside the range end on its
    // edges, so 12 gives 20.
    for (const auto c : { Cas{ 1234.5f, 1230.0f },
                          Cas{ 1235.0f, 1240.0f },
                          Cas{ 999.6f, 1000.0f },
                          Cas{ 999.4f, 999.0f },
                          Cas{ 447.5f, 448.0f },
                          Cas{ 12.0f, 20.0f },
                          Cas{ 12345.0f, 10000.0f } })
    {
        SCOPED_TRACE (c.entree);
        EXPECT_FLOAT_EQ (plage.snapToLegalValue (c.entree), c.attendu);
    }
}

TEST (PlageLog, UnHoteQuiReglePar0a1ObtientUneValeurAimantee)
{
    OndaraProcessor p;
    auto* bas = p.arbre.getParameter ("bas");
    // The host sends a 0..1 position, so the snapping has to happen as the value is stored, not
    // where a frequency was typed.
    bas->setValueNotifyingHost (bas->convertTo0to1 (1234.5f));
    EXPECT_FLOAT_EQ (p.arbre.getRawParameterValue ("bas")->load(), 1230.0f);

    auto* haut = p.arbre.getParameter ("haut");
    EXPECT_EQ (haut->getCurrentValueAsText(), "150 Hz");
    haut->setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (p.arbre.getRawParameterValue ("haut")->load(), 894.0f);
    EXPECT_EQ (haut->getCurrentValueAsText(), "894 Hz");
}

TEST (TexteHz, UniteChoisieAvantLArrondi)
{
    struct Cas
    {
        float hz;
        const char* texte;
    };

    // The unit is picked from the exact value: 999.5 is under 1000, so it stays in Hz and only
    // then rounds to 1000 Hz. In kHz the decimal mark is a comma, and 2000 keeps its zero as 2,0
    // while 12000 drops it.
    for (const auto c : { Cas{ 150.0f, "150 Hz" },
                          Cas{ 999.5f, "1000 Hz" },
                          Cas{ 1000.0f, "1,0 kHz" },
                          Cas{ 1500.0f, "1,5 kHz" },
                          Cas{ 2000.0f, "2,0 kHz" },
                          Cas{ 12000.0f, "12 kHz" },
                          Cas{ 12340.0f, "12,34 kHz" },
                          Cas{ 20.4f, "20 Hz" } })
    {
        SCOPED_TRACE (c.hz);
        EXPECT_EQ (OndaraProcessor::texteHz (c.hz), c.texte);
    }
}

// A host that lets the user type a value reads back the text it shows: "1,5 kHz"
// is 1500 Hz, not 1.5 Hz.
TEST (TexteHz, LeTexteAfficheSeRelit)
{
    OndaraProcessor p;

    for (const char* id : { "bas", "haut" })
    {
        auto* param = p.arbre.getParameter (id);

        // 40 and 10000 are the lowest and highest frequencies that both ranges hold, and every
        // value here is one the snapping leaves alone, so the text must give back what went in.
        for (const float hz : { 40.0f, 150.0f, 999.0f, 1000.0f, 1500.0f, 2300.0f, 10000.0f })
        {
            const auto v = param->convertTo0to1 (hz);
            SCOPED_TRACE (param->getText (v, 0));
            // The trip goes from a position to text, back to a position and then to Hz, so both
            // the comma and the k must be understood on the way in.
            EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValueForText (param->getText (v, 0))), hz);
        }

        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValueForText ("2k")), 2000.0f);
    }
}

// Choices set from outside with a fractional 0..1 value read by rounding.
TEST (LecturesBrutes, ChoixArrondisJamaisTronques)
{
    struct Cas
    {
        const char* id;
        float normalise, brut;
    };

    OndaraProcessor p;

    // The stored value is the position times the span, rounded: forme 0.49 x 6 = 2.94 gives 3
    // where truncation gives 2, and vitesse 0.6 x 4 = 2.4 gives 2. The mode case at 0.51 comes
    // before the one at 0.49, so the 0 must be a real change and not the default.
    for (const auto c : { Cas{ "forme", 0.49f, 3.0f },
                          Cas{ "forme", 0.9f, 5.0f },
                          Cas{ "forme", 0.95f, 6.0f },
                          Cas{ "vitesse", 0.6f, 2.0f },
                          Cas{ "vitesse", 0.65f, 3.0f },
                          Cas{ "mode", 0.51f, 1.0f },
                          Cas{ "mode", 0.49f, 0.0f },
                          Cas{ "ecoute", 0.7f, 1.0f },
                          Cas{ "ternaire", 0.7f, 1.0f },
                          Cas{ "bande", 0.3f, 0.0f },
                          Cas{ "quantite", 0.506f, 51.0f },
                          Cas{ "seuil", 0.0f, -60.0f } })
    {
        SCOPED_TRACE (std::string (c.id) + " " + std::to_string (c.normalise));
        p.arbre.getParameter (c.id)->setValueNotifyingHost (c.normalise);
        EXPECT_FLOAT_EQ (p.arbre.getRawParameterValue (c.id)->load(), c.brut);
    }
}

// Text typed in a host: a number, with or without its unit, or the switch's
// words; text that is no bounded number leaves the parameter as it was.
TEST (TexteSaisi, NombreOuMotSinonRienNeChange)
{
    struct Cas
    {
        const char* id;
        // Set before the text is read, because a refused text is answered with the parameter's
        // current value.
        float avant;
        const char* texte;
        float apres;
    };

    OndaraProcessor p;

    // -5 is a number and is clamped to 0, unlike beaucoup, which is refused. For a switch a
    // non-zero number reads as on, even -2147483648, the lowest int, whose negation does not fit
    // an int. The words match in capitals or small letters and with a space before them.
    for (const auto c : { Cas{ "quantite", 10.0f, "42", 42.0f },
                          Cas{ "quantite", 10.0f, " 42 %", 42.0f },
                          Cas{ "quantite", 10.0f, "-5", 0.0f },
                          Cas{ "quantite", 10.0f, "beaucoup", 10.0f },
                          Cas{ "quantite", 10.0f, "1e3055555555555555555555555555555an", 10.0f },
                          Cas{ "quantite", 10.0f, "1e39", 10.0f },
                          Cas{ "seuil", -10.0f, "-24 dB", -24.0f },
                          Cas{ "haut", 300.0f, "1500 Hz", 1500.0f },
                          Cas{ "haut", 300.0f, "1,5 kHz", 1500.0f },
                          Cas{ "haut", 300.0f, "1e3055555555555555555555555555555 Hz", 300.0f },
                          Cas{ "ternaire", 0.0f, "on", 1.0f },
                          Cas{ "ternaire", 1.0f, " Off", 0.0f },
                          Cas{ "ternaire", 0.0f, "TRUE", 1.0f },
                          Cas{ "ternaire", 1.0f, "0", 0.0f },
                          Cas{ "ternaire", 0.0f, "-2147483648", 1.0f },
                          Cas{ "ternaire", 0.0f, "1e9999", 0.0f },
                          Cas{ "bande", 1.0f, "peut-être", 1.0f } })
    {
        SCOPED_TRACE (std::string (c.id) + " \"" + c.texte + "\"");
        auto* param = p.arbre.getParameter (c.id);
        param->setValueNotifyingHost (param->convertTo0to1 (c.avant));
        const auto texte = juce::String::fromUTF8 (c.texte);
        // getValueForText only translates; it does not move the parameter. The margin of 0.05
        // absorbs the float error of the passage through 0..1, which the logarithmic range of haut
        // enlarges.
        EXPECT_NEAR (param->convertFrom0to1 (param->getValueForText (texte)), c.apres, 0.05f);
    }
}

TEST (Vitesses, NoiresParCycle)
{
    struct Cas
    {
        int vitesse;
        bool ternaire;
        double noires;
    };

    // Each step halves the cycle from four quarter notes, and ternaire takes two thirds of it: 1/4
    // gives 2/3, 1/8 gives 1/3. An index out of range is held to the nearest end, so -3 reads as 0
    // and 9 as 4.
    for (const auto c : { Cas{ 0, false, 4.0 },
                          Cas{ 1, false, 2.0 },
                          Cas{ 2, false, 1.0 },
                          Cas{ 3, false, 0.5 },
                          Cas{ 4, false, 0.25 },
                          Cas{ 2, true, 2.0 / 3.0 },
                          Cas{ 3, true, 1.0 / 3.0 },
                          Cas{ -3, false, 4.0 },
                          Cas{ 9, false, 0.25 } })
    {
        SCOPED_TRACE (c.vitesse);
        EXPECT_DOUBLE_EQ (ondara::noiresParCycle (c.vitesse, c.ternaire), c.noires);
    }

    EXPECT_STREQ (ondara::NOMS_VITESSES[4], "1/16");
}

} // namespace
