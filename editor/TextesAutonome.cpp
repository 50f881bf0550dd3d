/*
 * Puts JUCE's English texts into French by two routes, each fed by its own table. Texts that JUCE
 * looks up itself become a LocalisedStrings text, installed as the current mappings and used by
 * look-ups made from then on. Texts it writes directly are replaced in place by walking the
 * component tree, window by window, again at each focus change. Those replacements match the
 * English wording, so a text already in French is left alone and the walk can be repeated freely.
 */
#include "TextesAutonome.h"

#include "../engine/Utf8.h"

namespace ondara::autonome
{

namespace
{

// Both members point to string literals. The French holds UTF-8 bytes, so it goes through utf8
// before it becomes a juce::String.
struct Paire
{
    const char* anglais;
    const char* francais;
};

// French puts a no-break space before a colon.
#define ONDARA_DEUX_POINTS "\xc2\xa0:"

// Passed through TRANS by JUCE's Standalone window, its audio settings and its
// file dialogs.
constexpr Paire TRADUITS[] = {
    { "Audio/MIDI Settings", "Réglages audio et MIDI" },
    { "Audio/MIDI Settings...", "Réglages audio et MIDI…" },
    { "Save current state", "Enregistrer l'état" },
    { "Save current state...", "Enregistrer l'état…" },
    { "Load a saved state", "Ouvrir un état enregistré" },
    { "Load a saved state...", "Ouvrir un état enregistré…" },
    { "Reset to default state", "Revenir à l'état par défaut" },
    { "Error whilst saving", "Erreur à l'enregistrement" },
    { "Couldn't write to the specified file!", "Impossible d'écrire dans ce fichier." },
    { "Error whilst loading", "Erreur à la lecture" },
    { "Couldn't read from the specified file!", "Impossible de lire ce fichier." },
    { "Audio device type:", "Type de périphérique" ONDARA_DEUX_POINTS },
    { "Output:", "Sortie" ONDARA_DEUX_POINTS },
    { "Input:", "Entrée" ONDARA_DEUX_POINTS },
    { "Device:", "Périphérique" ONDARA_DEUX_POINTS },
    { "Sample rate:", "Fréquence" ONDARA_DEUX_POINTS },
    { "Audio buffer size:", "Taille du tampon" ONDARA_DEUX_POINTS },
    { "Active output channels:", "Canaux de sortie" ONDARA_DEUX_POINTS },
    { "Active input channels:", "Canaux d'entrée" ONDARA_DEUX_POINTS },
    { "(no audio output channels found)", "(aucun canal de sortie audio)" },
    { "(no audio input channels found)", "(aucun canal d'entrée audio)" },
    { "Test", "Essai" },
    { "Plays a test tone", "Joue un son d'essai" },
    { "Show advanced settings...", "Réglages avancés…" },
    { "Control Panel", "Panneau de réglage" },
    { "Opens the device's own control panel", "Ouvre le panneau de réglage du périphérique" },
    { "Reset Device", "Réinitialiser" },
    { "Resets the audio interface - sometimes needed after changing a device's properties in its custom "
      "control panel",
      "Réinitialise l'interface audio, parfois nécessaire après un changement dans son propre panneau" },
    { "Error when trying to open audio device!", "Le périphérique audio ne s'ouvre pas." },
    { "Active MIDI inputs:", "Entrées MIDI" ONDARA_DEUX_POINTS },
    { "No MIDI inputs available", "aucune entrée MIDI" },
    { "MIDI Output:", "Sortie MIDI" ONDARA_DEUX_POINTS },
    { "Bluetooth MIDI", "MIDI Bluetooth" },
    { "Scan for bluetooth MIDI devices", "Chercher les appareils MIDI Bluetooth" },
    { "none", "aucun" },
    { "Cancel", "Annuler" },
    { "Yes", "Oui" },
    { "No", "Non" },
    { "Open", "Ouvrir" },
    { "Save", "Enregistrer" },
    { "Choose", "Choisir" },
    { "File already exists", "Le fichier existe déjà" },
    { "Are you sure you want to overwrite it?", "Le remplacer ?" },
    { "Overwrite", "Remplacer" },
    { "New Folder", "Nouveau dossier" },
    { "Create Folder", "Créer le dossier" },
    { "Please enter the name for the folder", "Nom du dossier" ONDARA_DEUX_POINTS },
    { "Couldn't create the folder!", "Impossible de créer le dossier." },
    { "Go up to parent directory", "Dossier parent" },
    { "file:", "fichier" ONDARA_DEUX_POINTS },
    { "Home folder", "Dossier personnel" },
    { "Desktop", "Bureau" },
    { "Music", "Musique" },
    { "Pictures", "Images" },
};

// Written by JUCE's Standalone window without TRANS.
constexpr Paire ECRITS[] = {
    { "Audio input is muted to avoid feedback loop", "Entrée audio coupée pour éviter le larsen" },
    { "Settings...", "Réglages…" },
    { "Unmute Input", "Rétablir l'entrée" },
    { "Feedback Loop:", "Larsen" ONDARA_DEUX_POINTS },
    { "Mute audio input", "Couper l'entrée audio" },
};

#undef ONDARA_DEUX_POINTS

juce::String traduit (const juce::String& anglais)
{
    // The match is exact, case and punctuation included. An empty result tells the caller there is
    // no translation and the text must stay as it is.
    for (const auto& p : ECRITS)
        if (anglais == p.anglais)
            return utf8 (p.francais);

    return {};
}

// The buffer sizes of the settings dialog: "256 samples (5.3 ms)".
void traduireTailles (juce::ComboBox& liste)
{
    // The spaces and the parenthesis limit the match to buffer sizes, since every combo box met by
    // the walk comes through here. "256 samples (5.3 ms)" becomes "256 échantillons (5.3 ms)",
    // which no longer matches on the next pass.
    const auto anglais = juce::String (" samples (");
    const auto francais = utf8 (" échantillons (");

    // Read first: a box whose shown text no longer matches its item has no selection.
    const int choisi = liste.getSelectedId();

    for (int i = 0; i < liste.getNumItems(); ++i)
    {
        const auto nom = liste.getItemText (i);

        if (nom.contains (anglais))
        {
            const int id = liste.getItemId (i);
            // changeItemText takes an id, not an index, and the id stays the same, so code that
            // reads the selection by id is unaffected. Selecting again without notification keeps
            // listeners from taking the new wording for a new choice.
            liste.changeItemText (id, nom.replace (anglais, francais));

            // The box shows its selected item's text as it was when chosen.
            if (id == choisi)
                liste.setSelectedId (id, juce::dontSendNotification);
        }
    }
}

} // namespace

juce::String traductions()
{
    juce::String t = "language: French\ncountries: fr be ch ca lu mc\n\n";

    // Writes one line per pair, such as "Open" = "Ouvrir". Nothing is escaped here, so a table
    // text containing a double quote would have to carry its own backslash.
    for (const auto& p : TRADUITS)
        t << "\"" << p.anglais << "\" = \"" << utf8 (p.francais) << "\"\n";

    return t;
}

void installerTraductions()
{
    // JUCE takes ownership of the object and deletes it when the mappings are replaced, so it must
    // not be deleted here. The false keeps the look-up case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (traductions(), false));
}

// Handles the component itself by type, then its children whatever that type was, so nested labels
// and buttons are reached too. A label is changed without notification, so its listeners do not
// see an edit.
void traduire (juce::Component& racine)
{
    if (auto* etiquette = dynamic_cast<juce::Label*> (&racine))
    {
        if (const auto fr = traduit (etiquette->getText()); fr.isNotEmpty())
            etiquette->setText (fr, juce::dontSendNotification);
    }
    else if (auto* bouton = dynamic_cast<juce::Button*> (&racine))
    {
        if (const auto fr = traduit (bouton->getButtonText()); fr.isNotEmpty())
            bouton->setButtonText (fr);
    }
    else if (auto* liste = dynamic_cast<juce::ComboBox*> (&racine))
    {
        traduireTailles (*liste);
    }

    for (auto* enfant : racine.getChildren())
        traduire (*enfant);
}

// Construction only registers the listener; the first pass comes from a direct call to
// toutTraduire or from the next focus change.
Traducteur::Traducteur()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Traducteur::~Traducteur()
{
    // The desktop keeps a plain pointer to this listener and would call a destroyed object if it
    // stayed registered.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Traducteur::toutTraduire()
{
    auto& bureau = juce::Desktop::getInstance();

    for (int i = 0; i < bureau.getNumComponents(); ++i)
        if (auto* fenetre = bureau.getComponent (i))
            traduire (*fenetre);
}

// The argument is ignored, as it may be null when nothing has the focus; every desktop window is
// walked instead.
void Traducteur::globalFocusChanged (juce::Component*)
{
    toutTraduire();
}

} // namespace ondara::autonome
