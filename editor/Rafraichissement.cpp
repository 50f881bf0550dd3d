// The 33 ms timer: the appearance poll, the copy of the engine's display values,
// the trigger flash and the status line.

#include "../engine/PluginProcessor.h"
#include "Controles.h"
#include "PluginEditor.h"

#include <cmath>

namespace
{

// What the engine publishes should always be finite; the display must not draw
// garbage if it ever is not.
float fini (float v, float siNon)
{
    return std::isfinite (v) ? v : siNon;
}

} // namespace

void OndaraEditor::timerCallback()
{
    // About once a second, in case the system does not notify appearance changes.
    if (compteurTheme++ >= 29)
    {
        compteurTheme = 0;
        suivi->sonder();
    }

    rafraichir();
}

void OndaraEditor::rafraichir()
{
    auto& m = processeur.moteur;
    phase = fini (m.phaseAffichee.load (std::memory_order_relaxed), -1.0f);
    gain = juce::jlimit (0.0f, 1.0f, fini (m.gainAffiche.load (std::memory_order_relaxed), 1.0f));
    niveauDb = fini (m.niveauDb.load (std::memory_order_relaxed), -100.0f);
    sidechainPresent = m.sidechainPresent.load (std::memory_order_relaxed);

    const double t = processeur.tempoAffiche.load (std::memory_order_relaxed);
    tempo = std::isfinite (t) && t > 0.0 ? t : 120.0;

    const int n = m.nbDeclenchements.load (std::memory_order_relaxed);
    if (n != dernierDeclenchement)
    {
        dernierDeclenchement = n;
        eclat = 1.0f;
    }
    else
    {
        eclat = std::max (0.0f, eclat - 0.12f);
    }

    // A restored state (a host's undo, a preset) can change the user shape
    // without any edit here: its tile follows.
    if (auto forme = processeur.lireFormePerso(); ! (forme == formeVue))
    {
        formeVue = std::move (forme);
        choixFormes->repaint();
    }

    if (auto nouveau = texteStatutCalcule(); nouveau != texteStatut)
    {
        texteStatut = nouveau;
        repaint (zoneStatut);
    }

    repaint (zoneCourbe);
}

juce::String OndaraEditor::texteTempo (double bpm)
{
    const double arrondi = std::floor (bpm + 0.5);
    if (bpm != arrondi)
        return juce::String (bpm, 1);
    return juce::String ((juce::int64) arrondi);
}

juce::String OndaraEditor::texteStatutCalcule() const
{
    if (! modeSidechain())
        return juce::String::fromUTF8 ("Calé sur le tempo du morceau : ") + texteTempo (tempo) + " BPM";

    if (! sidechainPresent)
        return juce::String::fromUTF8 (
            "Rien de branché : dans ton logiciel, choisis la piste (kick ou autre) "
            "dans le menu « Side Chain » de Ondara.");

    if (niveauDb < -90.0f)
        return juce::String::fromUTF8 ("Entrée latérale branchée · en attente du son…");

    return juce::String::fromUTF8 ("Piste reçue : chaque coup au-dessus du seuil lance un creux.");
}
