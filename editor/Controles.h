#pragma once

// The editor's own controls and look-and-feels, nested in OndaraEditor.

#include "../shapes/FormePerso.h"
#include "PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A rotary knob that paints its own arc, needle and texts over an invisible
// slider bound to the parameter, which takes the mouse.
class OndaraEditor::Bouton : public juce::Component
{
public:
    Bouton (juce::AudioProcessorValueTreeState& arbre,
            const juce::String& id,
            juce::String titre,
            juce::String legende,
            juce::String unite);
    ~Bouton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Position of the slider's value within the parameter's own range, 0..1.
    double proportion();

    // The value line: the formatter's text, or the rounded value and the unit.
    juce::String texteAffiche() const;

    std::function<juce::String (double)> texteValeur;
    juce::Slider glissiere;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attache;
    juce::String titre;
    juce::String legende;
    juce::String unite;
    bool actif = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bouton)
};

class OndaraEditor::SansDessin : public juce::LookAndFeel_V4
{
public:
    ~SansDessin() override;

    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override;
};

// The window's look-and-feel; draws the resize corner in the palette's colours.
class OndaraEditor::Look : public juce::LookAndFeel_V4
{
public:
    ~Look() override;

    void drawCornerResizer (juce::Graphics& g, int w, int h, bool survol, bool glisse) override;

    juce::Colour coinClair;
    juce::Colour coinFonce;
};

// A row of equal segments, one per item of a choice parameter.
class OndaraEditor::Segments : public juce::Component, public juce::SettableTooltipClient
{
public:
    Segments (juce::RangedAudioParameter& parametre,
              juce::StringArray libelles,
              std::function<void()> surChangement);
    ~Segments() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int choix = 0;
    juce::StringArray libelles;
    std::function<void()> surChangement;
    juce::ParameterAttachment attache;
    int segmentSurvole = -1;
    bool actif = true;

private:
    int segmentA (juce::Point<int> p) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segments)
};

// An on/off switch bound to a boolean parameter, its label inside.
class OndaraEditor::Interrupteur : public juce::Component, public juce::SettableTooltipClient
{
public:
    Interrupteur (juce::RangedAudioParameter& parametre,
                  juce::String libelle,
                  std::function<void()> surChangement);
    ~Interrupteur() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool allume = false;
    juce::String libelle;
    std::function<void()> surChangement;
    juce::ParameterAttachment attache;
    bool survole = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Interrupteur)
};

// A push button with a text, plain or filled with the accent gradient.
class OndaraEditor::Pilule : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Pilule (juce::String libelle);
    ~Pilule() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> surClic;
    bool accent = false;
    juce::String libelle;
    bool survole = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pilule)
};

// The band of frequencies that dips: a logarithmic bar from 20 Hz to 20 kHz
// with two draggable edges (parameters "bas" and "haut").
class OndaraEditor::Zone : public juce::Component, public juce::SettableTooltipClient
{
public:
    Zone (juce::RangedAudioParameter& bas, juce::RangedAudioParameter& haut);
    ~Zone() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The part under a point: -1 none, 0 low edge, 1 high edge, 2 the band's middle.
    int sous (juce::Point<int> p) const;

    // The text that names the band.
    juce::String texteBande() const;

    // Ends the drag under way, if any, and the gestures it began.
    void finirGlisse();

    std::function<void()> surClicInactif;
    juce::ParameterAttachment attacheBas;
    juce::ParameterAttachment attacheHaut;
    float valeurBas = 20.0f;
    float valeurHaut = 150.0f;
    double basDepart = 20.0;
    double hautDepart = 150.0;
    double frequenceDepart = 100.0;
    bool actif = false;
    int partieTiree = -1;
    int partieSurvolee = -1;

private:
    float largeurBarre() const;
    float hauteurBarre() const;
    float largeurAxe() const;
    float positionDe (float hz) const;
    double frequenceA (int x) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zone)
};

// The row of seven tiles from which the dip shape is chosen.
class OndaraEditor::Formes : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Formes (juce::RangedAudioParameter& forme);
    ~Formes() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The tile under a point, -1 for none (the gaps belong to no tile).
    int sous (juce::Point<int> p) const;

    // Pixel columns [debut, fin) of tile i in a chooser `largeur` wide.
    static juce::Range<int> colonnes (int i, int largeur);

    int choix = 0;
    std::function<void()> surChangement;
    std::function<ondara::FormePerso()> sourcePerso;
    juce::ParameterAttachment attache;
    int celluleSurvolee = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Formes)
};
