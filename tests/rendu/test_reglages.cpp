// "identifiant=valeur" read with the parameters' own conversion: what is
// accepted (and the value it sets), what is refused (and what the message offers).

#include "engine/PluginProcessor.h"
#include "tools/rendu/Valeurs.h"

#include <gtest/gtest.h>

namespace
{

// One row of the table: the argument as typed, and what must come of it.
struct Cas
{
    const char* argument;
    bool accepte;
    // In the parameter's own units. A choice is given by its position in the list, so vitesse=1/8
    // is 3, and an on/off setting is 0 or 1.
    float valeur;       // real value set, when accepted
    const char* indice; // part of the message, when refused
};

TEST (RenduReglages, TexteDeChaqueIdentifiant)
{
    // Several rows sit on both sides of a limit: bas takes 10k but refuses 15k and 10. Accepted
    // text may carry a unit, a decimal comma or the typographic minus sign, and bas=1234.5 shows
    // snapping, to 1230.
    const Cas cas[] = {
        { "quantite=80", true, 80.0f, "" },
        { "quantite=0", true, 0.0f, "" },
        { "quantite=80 %", true, 80.0f, "" },
        { "quantite=150", false, 0.0f, "0 à 100 %" },
        { "quantite=-1", false, 0.0f, "0 à 100 %" },
        { "quantite=beaucoup", false, 0.0f, "pas un nombre" },
        { "quantite=", false, 0.0f, "pas un nombre" },
        { "forme=Perso", true, 6.0f, "" },
        { "forme=classique", true, 0.0f, "" },
        { "forme=Carre", false, 0.0f, "Classique, Court, Long, Doux, Rampe, Porte, Perso" },
        { "vitesse=1/8", true, 3.0f, "" },
        { "vitesse=1/16", true, 4.0f, "" },
        { "vitesse=1/3", false, 0.0f, "1/1, 1/2, 1/4, 1/8, 1/16" },
        { "ternaire=oui", true, 1.0f, "" },
        { "ternaire=non", true, 0.0f, "" },
        { "ternaire=On", true, 1.0f, "" },
        { "ternaire=2", false, 0.0f, "oui, non" },
        { "mode=Sidechain", true, 1.0f, "" },
        { "mode=tempo", true, 0.0f, "" },
        { "mode=Kick", false, 0.0f, "Tempo, Sidechain" },
        { "seuil=-30", true, -30.0f, "" },
        { "seuil=−30 dB", true, -30.0f, "" },
        { "seuil=5", false, 0.0f, "-60 à 0 dB" },
        { "seuil=-61", false, 0.0f, "-60 à 0 dB" },
        { "ecoute=Autre", true, 1.0f, "" },
        { "ecoute=kick", true, 0.0f, "" },
        { "ecoute=Kick (le grave)", true, 0.0f, "" },
        { "ecoute=Basse", false, 0.0f, "Kick (le grave), Autre instrument (tout le son)" },
        { "bande=oui", true, 1.0f, "" },
        { "bande=peut-etre", false, 0.0f, "oui, non" },
        { "bas=80", true, 80.0f, "" },
        { "bas=1,5 kHz", true, 1500.0f, "" },
        { "bas=1234.5", true, 1230.0f, "" },
        { "bas=10k", true, 10000.0f, "" },
        { "bas=15k", false, 0.0f, "20 Hz à 10 kHz" },
        { "bas=10", false, 0.0f, "20 Hz à 10 kHz" },
        { "haut=2k", true, 2000.0f, "" },
        { "haut=2,0 kHz", true, 2000.0f, "" },
        { "haut=150 Hz", true, 150.0f, "" },
        { "haut=20k", true, 20000.0f, "" },
        { "haut=25k", false, 0.0f, "40 Hz à 20 kHz" },
        { "haut=1e999", false, 0.0f, "pas un nombre" },
        { "volume=3",
          false,
          0.0f,
          "quantite, forme, vitesse, ternaire, mode, seuil, ecoute, bande, bas, haut" },
        { "quantite80", false, 0.0f, "identifiant=valeur" },
    };

    for (const auto& c : cas)
    {
        // A new processor for each row, so that a value left by an earlier row cannot make a later
        // one pass.
        OndaraProcessor p;
        const auto argument = juce::String::fromUTF8 (c.argument);
        const auto id = argument.upToFirstOccurrenceOf ("=", false, false);
        // Null for two of the refused rows: volume names no parameter, and quantite80 has no
        // equals sign, so the whole text is taken as the identifier.
        auto* param = p.arbre.getParameter (id);
        const float avant = param != nullptr ? param->getValue() : 0.0f;

        const auto r = ondara::rendu::appliquerReglage (p.arbre, argument);
        EXPECT_EQ (r.wasOk(), c.accepte) << c.argument << " : " << r.getErrorMessage();

        if (c.accepte)
        {
            // The stored value is normalised, hence the conversion back. The accepted rows all
            // name an existing parameter, which is why param is used without a null check.
            EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), c.valeur) << c.argument;
        }
        else
        {
            EXPECT_TRUE (r.getErrorMessage().contains (juce::String::fromUTF8 (c.indice)))
                << c.argument << " : " << r.getErrorMessage();

            if (param != nullptr)
            {
                // Exact comparison is intended: a refusal must not write at all, not even a
                // rounded copy of the old value.
                EXPECT_EQ (param->getValue(), avant) << c.argument << " ne doit rien changer";
            }
        }
    }
}

// What tells a setting from a file on the command line.
TEST (RenduReglages, ReglageOuFichier)
{
    EXPECT_TRUE (ondara::rendu::estReglage ("quantite=80"));
    // An unknown identifier still counts as a setting, so it can reach the refusal that lists the
    // valid ones rather than be looked up as a file.
    EXPECT_TRUE (ondara::rendu::estReglage ("volume=3"));
    // An equals sign alone is not enough: this name and the next contain one and are still files.
    EXPECT_FALSE (ondara::rendu::estReglage ("boucles/a=b.wav"));
    EXPECT_FALSE (ondara::rendu::estReglage ("Prise=2.wav"));
    EXPECT_FALSE (ondara::rendu::estReglage ("basse.wav"));
    // Nothing stands before the sign, so there is no identifier to set.
    EXPECT_FALSE (ondara::rendu::estReglage ("=80"));
}

} // namespace
