// ondara-rendu: Ondara without a DAW. Renders audio files (or its own demo)
// through the real OndaraProcessor, from a terminal or a script.

#include "../../engine/Utf8.h"
#include "Demo.h"
#include "FormeDonnee.h"
#include "Interruption.h"
#include "Options.h"
#include "Plan.h"
#include "Progression.h"
#include "Rendu.h"
#include "engine/PluginProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

using ondara::utf8;

namespace
{

// Both codes become the exit status of the process, so a script can tell a mistyped command from a
// file problem.
constexpr int ERREUR_COMMANDE = 2; // the command line itself is wrong
constexpr int ERREUR_FICHIER = 1;  // a file cannot be read or written

void dire (const juce::String& texte)
{
    std::fputs ((texte + "\n").toRawUTF8(), stdout);
    // Flushed on each call so that lines show up at once even when the output goes to a pipe,
    // where it would otherwise be buffered.
    std::fflush (stdout);
}

// Errors go to stderr, leaving stdout to the results. The code is passed straight through so that
// a caller can report and leave in one return statement.
int echec (ondara::rendu::Progression& progression, const juce::Result& r, int code)
{
    progression.effacer();
    std::fputs (("ondara-rendu : " + r.getErrorMessage() + "\n").toRawUTF8(), stderr);
    return code;
}

juce::String cheminAffiche (const juce::File& f)
{
    const auto relatif = f.getRelativePathFrom (juce::File::getCurrentWorkingDirectory());
    // A path that would climb out of the working directory is shown in full: from /son,
    // /son/a/b.wav reads "a/b.wav" but /autre/b.wav stays as it is.
    return relatif.startsWith ("..") ? f.getFullPathName() : relatif;
}

int demo (const ondara::rendu::Options& options, ondara::rendu::Progression& progression)
{
    // getChildFile also accepts an absolute path, so the output option may point outside the
    // working directory.
    const auto dossier = juce::File::getCurrentWorkingDirectory().getChildFile (
        options.sortie.isNotEmpty() ? options.sortie : juce::String ("ondara-demo"));
    juce::StringArray ecrits;

    dire (utf8 ("Démo d'Ondara : une basse et une nappe, un kick à 120 BPM, rendus trois fois."));

    if (const auto r = ondara::rendu::rendreDemo (dossier, progression, ecrits); r.failed())
        return echec (progression, r, ERREUR_FICHIER);

    progression.effacer();

    for (const auto& e : ecrits)
        dire ("  " + cheminAffiche (juce::File (e)));

    const auto d = cheminAffiche (dossier);
    dire (utf8 ("\n1-tempo : mode Tempo, forme Classique, un creux à chaque noire.\n"
                "2-sidechain : mode Sidechain, un creux à chaque coup de kick.wav.\n"
                "3-sidechain-bande : pareil, mais seul le grave (20 à 150 Hz) se creuse.\n\n"
                "Écoutez-les après entree.wav, par exemple :\n  aplay ") +
          d + "/entree.wav " + d +
          utf8 ("/2-sidechain.wav\n(ou ouvrez le dossier dans votre lecteur) ; "
                "les images .png montrent le gain."));
    return 0;
}

} // namespace

// Settings, plan and files are all checked before the first render, so a bad value or an
// unreadable last input stops the command before time is spent on the others.
int main (int argc, char* argv[])
{
    // Must outlive every processor created below, because JUCE's parameter and message classes
    // rely on it; declared first, it is destroyed last.
    const juce::ScopedJuceInitialiser_GUI juce;
    ondara::rendu::surveillerInterruption();

    juce::StringArray arguments;
    // Starts at 1 to skip the program name. Decoding as UTF-8 keeps accented file names intact.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    ondara::rendu::Progression progression (ondara::rendu::Progression::terminal());
    ondara::rendu::Options options;

    if (const auto r = ondara::rendu::lireOptions (arguments, options); r.failed())
        return echec (progression, r, ERREUR_COMMANDE);

    if (options.aide)
    {
        // Help that was asked for is a normal result: it goes to stdout with status 0.
        std::fputs (ondara::rendu::texteAide().toRawUTF8(), stdout);
        return 0;
    }

    if (options.entrees.empty())
        return demo (options, progression);

    // The settings are checked on a processor of their own before any file is touched.
    ondara::rendu::Reglages reglages;
    reglages.valeurs = options.reglages;
    reglages.tempo = options.tempo;
    reglages.debut = options.debut;

    if (options.forme.isNotEmpty())
    {
        ondara::FormePerso forme;

        if (const auto r = ondara::rendu::lireFormeDonnee (options.forme, forme); r.failed())
            return echec (progression, r, ERREUR_COMMANDE);

        reglages.forme = forme;
    }

    bool sidechain = false;
    {
        // The inner scope destroys this processor before any rendering starts.
        OndaraProcessor essai;

        if (const auto r = ondara::rendu::regler (essai, reglages); r.failed())
            return echec (progression, r, ERREUR_COMMANDE);

        // Read back from the processor rather than from the arguments, so that the default mode
        // and a "mode" given twice are both accounted for.
        sidechain = essai.arbre.getParameter ("mode")->getValue() > 0.5f;
    }

    std::vector<ondara::rendu::Tache> taches;

    if (const auto r = ondara::rendu::planifier (options, taches); r.failed())
        return echec (progression, r, ERREUR_COMMANDE);

    // A separate loop from the rendering one, so that every task is checked before the first
    // output is written.
    for (const auto& t : taches)
        if (const auto r = ondara::rendu::verifier (t); r.failed())
            return echec (progression, r, ERREUR_FICHIER);

    if (const auto r = ondara::rendu::preparerDossiers (taches); r.failed())
        return echec (progression, r, ERREUR_FICHIER);

    // Only a warning: the render goes ahead and the exit status is unaffected.
    if (sidechain && options.lateral.isEmpty())
        std::fputs (
            utf8 ("ondara-rendu : attention, mode=Sidechain sans entrée latérale (-s KICK.wav) : rien ne "
                  "déclenchera de creux.\n")
                .toRawUTF8(),
            stderr);

    for (const auto& t : taches)
    {
        // The first failure ends the command; tasks already finished keep their files.
        if (const auto r = ondara::rendu::rendre (t, reglages, progression); r.failed())
            return echec (progression, r, ERREUR_FICHIER);

        progression.effacer();
        // A default-constructed File is how a task says that it has no picture.
        dire (cheminAffiche (t.sortie) + (t.image != juce::File()
                                              ? utf8 ("  (image : ") + cheminAffiche (t.image) + ")"
                                              : juce::String()));
    }

    return 0;
}
