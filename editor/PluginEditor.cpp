/*
 * Builds the editor's controls, ties them to the processor's parameters and keeps their enabled
 * state and colours in step with the mode and palette. Changes to the mode, band or shape call
 * majMode(), which reads the choice back from the controls, updates what depends on it and
 * repaints. The constructor's order matters: the look-and-feel and palette come first, the
 * controls next, and sizing and the timer last. The destructor releases the shared helpers before
 * the controls.
 */
#include "PluginEditor.h"

#include "../assets/Ressources.h"
#include "../engine/PluginProcessor.h"
#include "../engine/Utf8.h"
#include "../engine/Vitesses.h"
#include "../velkora/decor/Fond.h"
#include "Controles.h"
#include "Palette.h"
#include "PanneauNom.h"

#include <cmath>

using ondara::utf8;

namespace
{

// Gives the controls a reference to bind to; id must name a parameter in the processor's tree,
// because a reference has no way to report a missing one.
juce::RangedAudioParameter& parametre (OndaraProcessor& p, const char* id)
{
    auto* r = p.arbre.getParameter (id);
    jassert (r != nullptr);
    return *r;
}

// The painted label in Peinture.cpp is dimmed by the same 0.32; change both together so the label
// and its control keep matching.
constexpr float OPACITE_INACTIF = 0.32f;

} // namespace

OndaraEditor::OndaraEditor (OndaraProcessor& p) : juce::AudioProcessorEditor (p), processeur (p)
{
    // Created before suivi because appliquerTheme(), which suivi's callback runs, dereferences it.
    look = std::make_unique<Look>();
    infobulles = std::make_unique<juce::TooltipWindow> (this, 500);

    suivi = std::make_unique<velkora::theme::Suivi> ([this] (bool sombre) { appliquerTheme (sombre); });

    // Set before any control is built: PanneauNom reads the palette in its constructor.
    ondara::paletteActuelle = &ondara::CLAIR;
    decor = std::make_unique<velkora::decor::Fond> (decorclair::donnees, decorclair::taille);

    boutonQuantite =
        std::make_unique<Bouton> (p.arbre, "quantite", utf8 ("Quantité"), "la profondeur du creux", " %");
    boutonQuantite->texteValeur = [] (double v) { return texteProfondeur (v); };
    boutonSeuil = std::make_unique<Bouton> (p.arbre, "seuil", "Seuil", "plus bas = plus sensible", " dB");
    addAndMakeVisible (*boutonQuantite);
    addAndMakeVisible (*boutonSeuil);

    juce::StringArray vitesses;
    for (auto* nom : ondara::NOMS_VITESSES)
        vitesses.add (nom);
    choixVitesse = std::make_unique<Segments> (parametre (p, "vitesse"), vitesses, nullptr);
    choixVitesse->setTooltip (utf8 ("La longueur d'un creux : 1/4 = une noire (un creux à chaque temps), "
                                    "1/8 = une croche…"));
    addAndMakeVisible (*choixVitesse);

    interrupteurTernaire = std::make_unique<Interrupteur> (parametre (p, "ternaire"), "Ternaire", nullptr);
    interrupteurTernaire->setTooltip (utf8 ("En triolets : trois creux là où il y en avait deux"));
    addAndMakeVisible (*interrupteurTernaire);

    choixEcoute = std::make_unique<Segments> (
        parametre (p, "ecoute"), juce::StringArray{ "Kick", "Autre" }, [this] { repaint(); });
    choixEcoute->setTooltip (utf8 ("Ce que Ondara écoute sur la piste branchée. Kick : seulement son grave "
                                   "(un kick, même noyé dans une batterie). Autre : tout le son (caisse "
                                   "claire, voix, n'importe quel instrument)."));
    addAndMakeVisible (*choixEcoute);

    zoneFrequences = std::make_unique<Zone> (parametre (p, "bas"), parametre (p, "haut"));
    zoneFrequences->setTooltip (utf8 ("La bande qui se creuse : glisse ses deux bords (ou son milieu pour la "
                                      "déplacer). Un bord poussé au bout = jusqu'au bout du son. Le reste du "
                                      "son n'est pas touché."));
    // Clicking the inactive band control switches the band on. The test avoids sending the host a
    // gesture that would change nothing.
    zoneFrequences->surClicInactif = [this]
    {
        if (! bandeSeule())
            allumerBande();
    };
    addAndMakeVisible (*zoneFrequences);

    choixBande = std::make_unique<Segments> (
        parametre (p, "bande"), juce::StringArray{ "Tout le son", "Une bande" }, [this] { majMode(); });
    choixBande->setTooltip (utf8 ("Tout le son se creuse, ou seulement une bande de fréquences (par exemple "
                                  "le grave : la basse laisse la place au kick, le reste ne bouge pas)"));
    addAndMakeVisible (*choixBande);

    boutonMesFormes = std::make_unique<Pilule> ("Mes formes");
    boutonMesFormes->setTooltip (utf8 ("Enregistre ta forme pour la retrouver dans tous tes projets, "
                                       "recharge-en une, ou repars d'une forme toute faite"));
    boutonMesFormes->surClic = [this] { ouvrirMesFormes(); };
    // Added without being made visible; placerMesFormes(), reached through majMode(), decides when
    // it shows.
    addChildComponent (*boutonMesFormes);

    choixFormes = std::make_unique<Formes> (parametre (p, "forme"));
    choixFormes->sourcePerso = [this] { return processeur.lireFormePerso(); };
    choixFormes->surChangement = [this] { majMode(); };
    choixFormes->setTooltip (utf8 ("La forme du creux : la façon dont le son revient. « Perso » : dessine la "
                                   "tienne directement sur la courbe."));
    addAndMakeVisible (*choixFormes);

    choixMode = std::make_unique<Segments> (
        parametre (p, "mode"), juce::StringArray{ "Tempo", "Sidechain" }, [this] { majMode(); });
    choixMode->setTooltip (utf8 ("Tempo : l'effet suit le tempo du morceau. Sidechain : chaque coup de la "
                                 "piste branchée sur l'entrée latérale (ton kick, ou un autre instrument) "
                                 "lance un creux."));
    addAndMakeVisible (*choixMode);

    // Every control it reads now exists, so this sets their first state from the actual choices.
    majMode();

    // Added after the other controls so that it lies above them when shown.
    panneauNom = std::make_unique<PanneauNom>();
    addChildComponent (*panneauNom);

    setLookAndFeel (look.get());
    appliquerTheme (suivi->sombre);

    setResizable (true, true);
    setResizeLimits (620, 510, 1300, 900);
    // setSize calls resized() at once, so the controls must exist and the limits be set by now.
    setSize (720, 610);

    // Fills the display values straight away instead of leaving the defaults until the first tick;
    // 33 ms is about 30 ticks a second.
    rafraichir();
    startTimer (33);
}

OndaraEditor::~OndaraEditor()
{
    // The timer stops first so no tick meets a half-dismantled editor. The look-and-feel is
    // detached before it is destroyed, and suivi goes before look because its callback uses it.
    stopTimer();
    setLookAndFeel (nullptr);
    decor.reset();
    suivi.reset();
    infobulles.reset();
    look.reset();
}

float OndaraEditor::valeurParametre (const char* id) const
{
    const auto* v = processeur.arbre.getRawParameterValue (id);
    // Relaxed order is enough: the value is read on its own and nothing else depends on when it
    // was written.
    return v != nullptr ? v->load (std::memory_order_relaxed) : 0.0f;
}

bool OndaraEditor::modeSidechain() const
{
    if (choixMode != nullptr)
        return choixMode->choix == 1;
    return valeurParametre ("mode") > 0.5f;
}

bool OndaraEditor::bandeSeule() const
{
    if (choixBande != nullptr)
        return choixBande->choix == 1;
    return valeurParametre ("bande") > 0.5f;
}

bool OndaraEditor::persoChoisi() const
{
    // Choices 0 to 5 are the built-in shapes and 6 is Perso, hence the 5.5 threshold on the raw
    // parameter.
    if (choixFormes != nullptr)
        return choixFormes->choix == 6;
    return valeurParametre ("forme") > 5.5f;
}

// The depth v is a percentage removed from the level: 50 leaves half, shown as -6.0 dB. The ends
// are tested on the rounded number, so 99.6 reads "100 %" with "silence" and the logarithm never
// receives zero.
juce::String OndaraEditor::texteProfondeur (double v)
{
    // std::round rounds halves away from zero.
    const auto n = (int) std::round (v);
    auto t = juce::String (n) + utf8 (" %  ·  ");

    if (n <= 0)
        return t + "rien";
    if (n >= 100)
        return t + "silence";
    return t + juce::String (20.0 * std::log10 (1.0 - v / 100.0), 1) + " dB";
}

void OndaraEditor::allumerBande()
{
    auto& bande = parametre (processeur, "bande");
    bande.beginChangeGesture();
    // The value is normalised: 1.0 selects the second of the two choices, "Une bande".
    bande.setValueNotifyingHost (1.0f);
    bande.endChangeGesture();
}

// Each block acts only when its control's state differs from the wanted one, so repeated calls
// cost little beyond the final placement and repaint.
void OndaraEditor::majMode()
{
    // Control callbacks can lead here during construction, before these three exist; the
    // constructor calls again once they do.
    if (boutonSeuil == nullptr || choixEcoute == nullptr || zoneFrequences == nullptr)
        return;

    const bool s = modeSidechain();

    if (boutonSeuil->actif != s)
    {
        boutonSeuil->actif = s;
        boutonSeuil->glissiere.setEnabled (s);
        boutonSeuil->setAlpha (s ? 1.0f : OPACITE_INACTIF);
    }

    if (choixEcoute->actif != s)
    {
        choixEcoute->actif = s;
        // Forgets the hovered segment, so no highlight stays behind when the state changes.
        choixEcoute->segmentSurvole = -1;
        choixEcoute->setAlpha (s ? 1.0f : OPACITE_INACTIF);
        choixEcoute->setMouseCursor (s ? juce::MouseCursor::PointingHandCursor
                                       : juce::MouseCursor::NormalCursor);
    }

    const bool b = bandeSeule();
    if (zoneFrequences->actif != b)
    {
        zoneFrequences->actif = b;
        // Hover and drag are ended on either change, so nothing begun in the previous state
        // carries over.
        zoneFrequences->partieSurvolee = -1;
        zoneFrequences->finirGlisse();
        zoneFrequences->setMouseCursor (juce::MouseCursor::NormalCursor);
        zoneFrequences->repaint();
    }

    placerMesFormes();
    repaint();
}

void OndaraEditor::appliquerTheme (bool)
{
    ondara::paletteActuelle = &ondara::CLAIR;
    const auto& palette = *ondara::paletteActuelle;

    // This resets the look-and-feel's colours to the scheme's, so the individual colours below
    // must be set after it.
    look->setColourScheme (juce::LookAndFeel_V4::getLightColourScheme());

    const std::pair<int, juce::Colour> couleurs[] = {
        { juce::TooltipWindow::backgroundColourId, palette.surface },
        { juce::TooltipWindow::textColourId, palette.texte },
        { juce::TooltipWindow::outlineColourId, palette.contour },
        { juce::PopupMenu::backgroundColourId, palette.surface },
        { juce::PopupMenu::textColourId, palette.texte },
        { juce::PopupMenu::headerTextColourId, palette.texteSecondaire },
        { juce::PopupMenu::highlightedBackgroundColourId, palette.surbrillance },
        { juce::PopupMenu::highlightedTextColourId, palette.texte },
        { juce::TextEditor::highlightedTextColourId, palette.texte },
    };
    for (const auto& [id, couleur] : couleurs)
        look->setColour (id, couleur);

    look->coinClair = palette.coinClair;
    look->coinFonce = palette.coinFonce;

    // The name field carries its own colours, which override the look-and-feel's, so it has to be
    // updated separately. The panel does not exist yet if this runs early in construction.
    if (panneauNom != nullptr)
        panneauNom->theme();

    sendLookAndFeelChange();
    repaint();
}
