// The Standalone application's window in French: JUCE's TRANS texts through the
// installed mappings, and the texts it writes without TRANS rewritten in place, on
// a component tree built as JUCE's Standalone window builds its own.

#include "editor/TextesAutonome.h"

#include <gtest/gtest.h>

namespace
{

juce::String fr (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

struct MappingsInstallees : ::testing::Test
{
    void SetUp() override { ondara::autonome::installerTraductions(); }
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

TEST_F (MappingsInstallees, LesTextesDeJuceArriventEnFrancais)
{
    // Apostrophes, colons, the long tooltip and a text JUCE builds around TRANS.
    EXPECT_EQ (TRANS ("Audio/MIDI Settings..."), fr ("Réglages audio et MIDI…"));
    EXPECT_EQ (TRANS ("Couldn't write to the specified file!"), fr ("Impossible d'écrire dans ce fichier."));
    EXPECT_EQ (TRANS ("Output:"), fr ("Sortie\xc2\xa0:"));
    EXPECT_EQ (TRANS ("Resets the audio interface - sometimes needed after changing a device's properties "
                      "in its custom control panel"),
               fr ("Réinitialise l'interface audio, parfois nécessaire après un changement dans son propre "
                   "panneau"));
    EXPECT_EQ ("<< " + TRANS ("none") + " >>", fr ("<< aucun >>"));

    // Anything else passes unchanged.
    EXPECT_EQ (TRANS ("Ondara"), "Ondara");
}

TEST (TextesAutonome, CeQueJuceEcritSansTraductionEstReecrit)
{
    // The muted-input notice, the settings dialog's switch and buffer sizes, and
    // texts of our own that must stay as they are.
    juce::Component fenetre, notice, reglages;
    juce::Label message ("notification", "Audio input is muted to avoid feedback loop");
    juce::TextButton boutonReglages ("Settings...");
    juce::ToggleButton couper ("Mute audio input");
    juce::Label larsen ("Feedback Loop:", "Feedback Loop:");
    juce::ComboBox tailles;
    juce::Label notreTexte ({}, fr ("Calé sur le tempo du morceau"));
    juce::TextButton options ("Options");

    tailles.addItem ("256 samples (5.3 ms)", 256);
    tailles.addItem ("512 samples (10.7 ms)", 512);
    tailles.setSelectedId (512, juce::dontSendNotification);
    int changements = 0;
    tailles.onChange = [&] { ++changements; };

    notice.addAndMakeVisible (message);
    notice.addAndMakeVisible (boutonReglages);
    reglages.addAndMakeVisible (couper);
    reglages.addAndMakeVisible (larsen);
    reglages.addAndMakeVisible (tailles);
    fenetre.addAndMakeVisible (notice);
    fenetre.addAndMakeVisible (reglages);
    fenetre.addAndMakeVisible (notreTexte);
    fenetre.addAndMakeVisible (options);

    for (int passe = 0; passe < 2; ++passe)
    {
        SCOPED_TRACE (passe); // a second pass finds nothing left to change
        ondara::autonome::traduire (fenetre);

        EXPECT_EQ (message.getText(), fr ("Entrée audio coupée pour éviter le larsen"));
        EXPECT_EQ (boutonReglages.getButtonText(), fr ("Réglages…"));
        EXPECT_EQ (couper.getButtonText(), fr ("Couper l'entrée audio"));
        EXPECT_EQ (larsen.getText(), fr ("Larsen\xc2\xa0:"));
        EXPECT_EQ (tailles.getItemText (0), fr ("256 échantillons (5.3 ms)"));
        EXPECT_EQ (tailles.getItemText (1), fr ("512 échantillons (10.7 ms)"));
        EXPECT_EQ (tailles.getText(), fr ("512 échantillons (10.7 ms)"));
        EXPECT_EQ (tailles.getSelectedId(), 512);
        EXPECT_EQ (changements, 0);
        EXPECT_EQ (notreTexte.getText(), fr ("Calé sur le tempo du morceau"));
        EXPECT_EQ (options.getButtonText(), "Options");
    }
}

} // namespace
