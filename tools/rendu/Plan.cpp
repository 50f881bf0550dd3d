/*
 * Works out where each render goes and refuses plans in which files would collide. planifier
 * builds the whole list of tasks first, then compares each output and picture with the inputs of
 * all tasks, since one task's output may be another's source. It only reads the file system;
 * preparerDossiers, which takes the finished list, creates the folders. An empty juce::File stands
 * for a side-chain input or a picture that was not asked for.
 */
#include "Plan.h"
#include "../../engine/Utf8.h"

#include <set>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace ondara::rendu
{

namespace
{

// getChildFile keeps an absolute path as it is; a relative one starts from the working directory.
juce::File depuisLigne (const juce::String& chemin)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (chemin);
}

// The same file however it is reached: through linked folders or chains of
// links, both paths lead to the same device and inode.
bool memeFichier (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

#if JUCE_WINDOWS
    return a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget();
#else
    struct stat sa, sb;
    // stat follows links and fails on a missing file, so an output that does not exist yet can
    // match only by its path, in the test above.
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 &&
           ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#endif
}

} // namespace

juce::String extensionDeSortie (const juce::File& entree)
{
    // Lower case serves the test alone: A.MP3 gives .wav, while A.WAV keeps .WAV.
    const auto ext = entree.getFileExtension().toLowerCase();
    return ext == ".mp3" || ext.isEmpty() ? juce::String (".wav") : entree.getFileExtension();
}

juce::Result planifier (const Options& options, std::vector<Tache>& taches)
{
    taches.clear();
    const bool plusieurs = options.entrees.size() > 1;
    const auto cible = options.sortie.isNotEmpty() ? depuisLigne (options.sortie) : juce::File();
    // Several inputs force a folder. A trailing slash also means one, even if it does not exist
    // yet.
    const bool versDossier = options.sortie.isNotEmpty() &&
                             (plusieurs || cible.isDirectory() || options.sortie.endsWithChar ('/'));

    if (versDossier && cible.existsAsFile())
        return juce::Result::fail (
            "-o " + options.sortie +
            utf8 (" est un fichier : avec plusieurs entrées, -o désigne un dossier où les "
                  "rendus gardent leur nom."));

    for (const auto& entree : options.entrees)
    {
        Tache t;
        t.entree = entree;
        t.lateral = options.lateral.isNotEmpty() ? depuisLigne (options.lateral) : juce::File();
        const auto nom = entree.getFileNameWithoutExtension() + extensionDeSortie (entree);

        // For a single basse.mp3: without -o, basse-ondara.wav beside it; -o traitees/ gives
        // traitees/basse.wav; -o x gives x.wav unless x is a folder; -o x.flac is used as written.
        if (options.sortie.isEmpty())
            t.sortie = entree.getSiblingFile (entree.getFileNameWithoutExtension() + "-ondara" +
                                              extensionDeSortie (entree));
        else if (versDossier)
            t.sortie = cible.getChildFile (nom);
        else
            t.sortie = cible.getFileExtension().isEmpty()
                           ? cible.withFileExtension (extensionDeSortie (entree))
                           : cible;

        if (options.image.isNotEmpty())
        {
            auto image = depuisLigne (options.image);

            if (image.getFileExtension().isEmpty())
                image = image.withFileExtension (".png");

            // The picture is drawn as PNG: any other extension would misname it (with
            // several inputs, each picture's name is made from it, ending in .png).
            if (! plusieurs && ! image.hasFileExtension ("png"))
                return juce::Result::fail (
                    "--image " + options.image +
                    utf8 (" : ondara-rendu dessine ses images en PNG ; donnez-lui l'extension .png."));

            // With several inputs, --image vue.png and basse.wav give vue-basse.png, which keeps
            // the pictures apart.
            t.image = plusieurs ? image.getSiblingFile (image.getFileNameWithoutExtension() + "-" +
                                                        entree.getFileNameWithoutExtension() + ".png")
                                : image;
        }

        taches.push_back (t);
    }

    std::set<juce::String> sorties;

    // A second pass, because it needs the finished list: with a.wav and a-ondara.wav as inputs and
    // no -o, the first task's output is the second task's input.
    for (const auto& t : taches)
    {
        for (const auto& autre : taches)
        {
            for (const auto& produit : { t.sortie, t.image })
            {
                if (produit == juce::File())
                    continue;

                if (memeFichier (produit, autre.entree) ||
                    (autre.lateral != juce::File() && memeFichier (produit, autre.lateral)))
                    return juce::Result::fail (produit.getFullPathName() +
                                               utf8 (" est aussi un fichier d'entrée : ondara-rendu ne "
                                                     "l'écrase pas. Choisissez une autre "
                                                     "sortie avec -o (ou --image)."));
            }
        }

        // Renaming over a folder would fail once the render is done, or remove an empty one.
        for (const auto& produit : { t.sortie, t.image })
            if (produit.isDirectory())
                return juce::Result::fail (
                    produit.getFullPathName() +
                    utf8 (" est un dossier : ondara-rendu n'écrit pas à sa place. Choisissez un autre "
                          "nom avec -o (ou --image)."));

        // Sounds and pictures share one set of paths, and insert reports a path already there.
        // kick.wav and kick.mp3 sent to another folder both become kick.wav there, so the second
        // is refused.
        for (const auto& produit : { t.sortie, t.image })
            if (produit != juce::File() && ! sorties.insert (produit.getFullPathName()).second)
                return juce::Result::fail (
                    produit.getFullPathName() +
                    utf8 (" serait écrit deux fois (deux entrées du même nom ?). Rendez-les "
                          "dans des dossiers différents."));
    }

    return juce::Result::ok();
}

juce::Result preparerDossiers (const std::vector<Tache>& taches)
{
    for (const auto& t : taches)
    {
        for (const auto& produit : { t.sortie, t.image })
        {
            if (produit == juce::File())
                continue;

            const auto dossier = produit.getParentDirectory();

            // createDirectory makes missing parents too. Folders created before a later failure
            // stay in place.
            if (! dossier.isDirectory() && dossier.createDirectory().failed())
                return juce::Result::fail (
                    dossier.getFullPathName() +
                    utf8 (" : impossible de créer ce dossier. Vérifiez le chemin et les "
                          "droits, ou choisissez un autre dossier avec -o."));

            // Tested once the folder exists, so that new folders are checked as well as old ones.
            if (! dossier.hasWriteAccess())
                return juce::Result::fail (
                    dossier.getFullPathName() +
                    utf8 (" : ce dossier n'accepte pas l'écriture. Choisissez un autre "
                          "dossier avec -o (ou --image)."));
        }
    }

    return juce::Result::ok();
}

} // namespace ondara::rendu
