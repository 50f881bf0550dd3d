// The Standalone application: JUCE's plug-in window, started only when there is
// a display to show it on. Without one (over SSH, from a console, DISPLAY
// pointing at nothing) JUCE 7.0.5's own application dereferences a missing
// primary display; this one says what is wrong and exits with an error.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "../editor/TextesAutonome.h"

#include <cstdio>

namespace
{

// Runs the plug-in as a desktop program. Construction only fixes where settings are stored;
// `initialise` then either refuses to start, leaving both pointers null, or builds the window and
// afterwards the translator that works on it. Quitting passes through `systemRequestedQuit`, which
// saves the plug-in state, and ends in `shutdown`, which takes things down in reverse order. The
// window borrows its settings from `proprietes`, so that member has to outlive it.
class ApplicationOndara : public juce::JUCEApplication
{
public:
    ApplicationOndara()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        // Must come before the first `getUserSettings()`, which opens the file from these options.
        proprietes.setStorageParameters (options);
    }

    const juce::String getApplicationName() override
    {
        // Decoded as UTF-8, since a plain `const char*` given to `juce::String` is expected to be
        // ASCII.
        return juce::CharPointer_UTF8 (JucePlugin_Name);
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::fputs ("Ondara : aucun écran trouvé. La fenêtre d'Ondara a besoin d'un affichage graphique\n"
                        "(la variable DISPLAY est vide ou ne mène à aucun serveur X).\n"
                        "Lancez Ondara depuis votre session de bureau, avec « ssh -X » pour une machine\n"
                        "distante, ou sur un écran virtuel : xvfb-run Ondara\n",
                        stderr);
            setApplicationReturnValue (1);
            // `quit()` only asks the message loop to stop, so the return is what keeps the window
            // from being built.
            quit();
            return;
        }

        // Before the window: its menu and dialogs read the mappings as they are built.
        ondara::autonome::installerTraductions();

        // The final `false` leaves ownership of the settings with `proprietes`; with `true` they
        // would be deleted twice.
        fenetre = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            proprietes.getUserSettings(),
            false);
        fenetre->setVisible (true);
        traducteur = std::make_unique<ondara::autonome::Traducteur>();
        traducteur->toutTraduire();
    }

    void shutdown() override
    {
        // The translator goes before the window, and the save comes last to include values the
        // window writes while closing.
        traducteur = nullptr;
        fenetre = nullptr;
        proprietes.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // Null if startup was refused.
        if (fenetre != nullptr)
            fenetre->pluginHolder->savePluginState();

        // Cancelled dialogs need the message loop to unwind, so the quit is tried again 100 ms
        // later, repeating until none is left open.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             // Looked up afresh, as the application may be gone
                                             // when the timer fires.
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
    juce::ApplicationProperties proprietes;
    std::unique_ptr<juce::StandaloneFilterWindow> fenetre;
    std::unique_ptr<ondara::autonome::Traducteur> traducteur;
};

} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    // JUCE's startup code takes ownership and deletes it.
    return new ApplicationOndara();
}
