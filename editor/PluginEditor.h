#pragma once

// The plug-in's editor window. Its members live in several sources, named for
// what they do: construction, theme and mode (PluginEditor.cpp), layout
// (Disposition.cpp), timer and status line (Rafraichissement.cpp), painting
// (Peinture.cpp), the plot's mapping (Trace.cpp) and the mouse editing of the
// user shape (EditionCourbe.cpp).

#include "../shapes/FormePerso.h"
#include "../velkora/theme/Suivi.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OndaraProcessor;

namespace velkora::decor
{
class Fond;
}

namespace ondara
{
struct Palette;
}

class OndaraEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit OndaraEditor (OndaraProcessor& processeur);
    ~OndaraEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Editing the user shape with the mouse on the curve display.
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // The window's controls and look-and-feels, defined in Controles.h.
    class Bouton;
    class SansDessin;
    class Look;
    class Segments;
    class Interrupteur;
    class Pilule;
    class Zone;
    class Formes;
    class PanneauNom;

    // The one look-and-feel of every knob's invisible slider: draws nothing.
    // Made on first use rather than during static initialisation, where JUCE
    // 7's look-and-feels would read its colour constants before they exist.
    static SansDessin& sansDessin();

    // Copies the processor's display values and rebuilds the status line.
    void rafraichir();

    // Enables the controls that only make sense in the current mode.
    void majMode();

    // Applies the palette to the look-and-feel and repaints; the argument (dark
    // appearance) is not used: the window keeps its light palette.
    void appliquerTheme (bool sombre);

    // Places the "Mes formes" pill and shows it only while Perso is selected.
    void placerMesFormes();

    // "Mes formes" (MesFormes.cpp): the shape library's folder, its menu (the
    // pill's click) and the save through the naming panel.
    static juce::File dossierFormes();
    void ouvrirMesFormes();
    void enregistrerForme();

    // The menu's pieces, apart so they can be checked: the menu for a captured
    // list from shape `debut` on, showing it, its answer (which holds the editor
    // weakly) and what a chosen identifier does.
    static juce::PopupMenu menuMesFormes (const juce::Array<juce::File>& liste, int debut);
    void montrerMesFormes (juce::Array<juce::File> liste, int debut);
    std::function<void (int)> reponseMesFormes (juce::Array<juce::File> liste, int debut);
    void choisirDansMesFormes (int id, const juce::Array<juce::File>& liste, int debut);

    // Makes `forme` the user shape, tells the host and repaints what shows it.
    void installerForme (const ondara::FormePerso& forme);

    // The plot inside the curve display, and the mapping between curve
    // coordinates (x 0..1 across a cycle, level 0..1) and editor pixels.
    juce::Rectangle<float> cadreTrace() const;
    juce::Point<float> ecranDe (float x, float y) const;
    void depuisEcran (juce::Point<float> p, float& x, float& y) const;

    // The same mapping for a given plot and depth (0..1).
    static juce::Point<float> ecranDans (juce::Rectangle<float> cadre, float profondeur, float x, float y);

    // Whether the segment between two points is wide and steep enough to carry
    // a curvature handle.
    static bool porteUnePoignee (const ondara::FormePerso::Point& a, const ondara::FormePerso::Point& b);

    // Snapping while editing: x to the nearest sixteenth, y to level 0 or 1,
    // each only when it lies within 7 pixels of it on screen.
    float aimanterX (float x) const;
    float aimanterY (float y) const;

    // The point (highest index first) and the curvature handle (segment index)
    // of the user shape under a position in editor pixels, -1 for none.
    int pointSous (juce::Point<float> p) const;
    int poigneeSous (juce::Point<float> p) const;

    // A parameter's current value, as the host sees it (0 if unknown).
    float valeurParametre (const char* id) const;

    // The depth the plot is drawn at: "quantite" as 0..1.
    float profondeur() const;

    // What the mode and shape controls show (or the raw parameters while they
    // do not exist yet).
    bool modeSidechain() const;
    bool bandeSeule() const;
    bool persoChoisi() const;

    // The texts the window draws, computed apart so they can be checked.
    static juce::String texteProfondeur (double v);
    static juce::String texteTempo (double bpm);
    static juce::String texteVolume (float gain);
    juce::String texteStatutCalcule() const;
    juce::String texteCycle() const;
    juce::String sousTitre() const;
    juce::String texteAnticipation() const;

    OndaraProcessor& processeur;

    // Members in the order of their teardown's reverse: the controls go last,
    // after the look-and-feel they use.
    std::unique_ptr<Bouton> boutonQuantite;
    std::unique_ptr<Bouton> boutonSeuil;
    std::unique_ptr<Segments> choixMode;
    std::unique_ptr<Segments> choixVitesse;
    std::unique_ptr<Segments> choixBande;
    std::unique_ptr<Segments> choixEcoute;
    std::unique_ptr<Formes> choixFormes;
    std::unique_ptr<Interrupteur> interrupteurTernaire;
    std::unique_ptr<Zone> zoneFrequences;
    std::unique_ptr<PanneauNom> panneauNom;
    std::unique_ptr<Pilule> boutonMesFormes;

    // Curve editing: the working copy of the user shape and the hovered and
    // dragged point and handle (-1 for none).
    ondara::FormePerso formeEnCours;
    int pointTire = -1;
    int poigneeTiree = -1;
    float arrondiDepart = 0.0f;
    float yDepart = 0.0f;
    int pointSurvole = -1;
    int poigneeSurvolee = -1;

    std::unique_ptr<Look> look;
    std::unique_ptr<juce::TooltipWindow> infobulles;

    // Display copy, refreshed by the timer.
    float phase = 0.0f;
    float gain = 1.0f;
    float niveauDb = -100.0f;
    float eclat = 0.0f;
    int dernierDeclenchement = 0;
    ondara::FormePerso formeVue; // the user shape when its tile was last drawn
    bool sidechainPresent = false;
    double tempo = 120.0;

    juce::String texteStatut;

    juce::Rectangle<int> zoneTete, zoneCourbe, zoneFormes, zoneBande, zoneReglages, zoneLibelleVitesse,
        zoneLibelleEcoute, zoneAideEcoute, zoneStatut, zonePied;

    std::unique_ptr<velkora::theme::Suivi> suivi;
    int compteurTheme = 0;
    std::unique_ptr<velkora::decor::Fond> decor;

    void timerCallback() override;

private:
    // The plot as it is in one mode or the other.
    juce::Rectangle<float> cadreTrace (bool sidechain) const;

    void peindreCourbe (juce::Graphics& g, const ondara::Palette& palette, bool sidechain, bool perso);

    // Whether a press or a hover may edit the curve: Perso is selected and the
    // mouse is over the curve display.
    bool peutEditer (const juce::MouseEvent& e) const;

    // Hands the working copy to the processor and shows it.
    void validerForme (bool prevenirHote);

    // Sets `bande` on as one complete host gesture.
    void allumerBande();

    // The backdrop panels behind the controls, for the current layout.
    void donnerPanneaux();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndaraEditor)
};
