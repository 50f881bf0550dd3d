/*
 * Gives the renderer's tests a temporary folder, sound files that pass through the renderer's own
 * format list, and a child process whose output, exit code and peak memory are collected. lancer
 * spawns the program with its output on two pipes, has vider drain them, then reaps the child. The
 * parent must close its write ends before draining, and drain before waiting, or the two processes
 * could block each other. Failures come back as values: false, an empty Son, or an Execution whose
 * code is still -1.
 */
#include "Outils.h"

#include "tools/rendu/Rendu.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace essai
{

Dossier::Dossier()
{
    racine = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("ondara-rendu-essai", "", false);
    racine.createDirectory();
}

Dossier::~Dossier()
{
    racine.deleteRecursively();
}

juce::StringArray Dossier::contenu() const
{
    juce::StringArray noms;

    for (const auto& f : racine.findChildFiles (
             juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        noms.add (f.getRelativePathFrom (racine));

    // Directory listing order is not fixed, so a case-sensitive sort makes the result comparable
    // between runs.
    noms.sort (false);
    return noms;
}

bool ecrireSon (const juce::File& fichier,
                const juce::AudioBuffer<float>& echantillons,
                double taux,
                int bits)
{
    auto* format = ondara::rendu::formatsAudio().findFormatForFileExtension (fichier.getFileExtension());

    if (format == nullptr)
        return false;

    // FileOutputStream opens an existing file at its end, so old content would stay ahead of the
    // new sound.
    fichier.deleteFile();
    auto flux = std::make_unique<juce::FileOutputStream> (fichier);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (format->createWriterFor (
        flux.get(), taux, (unsigned int) echantillons.getNumChannels(), bits, {}, 0));

    if (ecrivain == nullptr)
        return false;

    // A successfully created writer owns the stream. Releasing before the null check would leak it
    // on failure; not releasing would delete it twice.
    flux.release();
    return ecrivain->writeFromAudioSampleBuffer (echantillons, 0, echantillons.getNumSamples());
}

Son lireSon (const juce::File& fichier)
{
    Son son;
    std::unique_ptr<juce::AudioFormatReader> lecteur (
        ondara::rendu::formatsAudio().createReaderFor (fichier));

    if (lecteur == nullptr)
        return son;

    // Samples are read as floats whatever the file stores; bits and flottant keep the stored form.
    son.echantillons.setSize ((int) lecteur->numChannels, (int) lecteur->lengthInSamples);
    lecteur->read (&son.echantillons, 0, (int) lecteur->lengthInSamples, 0, true, true);
    son.taux = lecteur->sampleRate;
    son.bits = (int) lecteur->bitsPerSample;
    son.flottant = lecteur->usesFloatingPointData;
    son.format = lecteur->getFormatName();
    return son;
}

namespace
{

// Everything a pipe delivers until its writer closes it.
void vider (int descripteurs[2], std::string* textes[2])
{
    bool ouverts[2] = { true, true };

    while (ouverts[0] || ouverts[1])
    {
        pollfd attente[2];
        int n = 0;
        // Maps a slot of attente back to its stream: once the first pipe has closed, the second
        // sits in attente[0] and quel[0] is 1.
        int quel[2] = {};

        for (int i = 0; i < 2; ++i)
            if (ouverts[i])
            {
                attente[n] = { descripteurs[i], POLLIN, 0 };
                quel[n++] = i;
            }

        if (poll (attente, (nfds_t) n, -1) < 0)
            return;

        for (int k = 0; k < n; ++k)
        {
            // A closed pipe may report POLLHUP without POLLIN. It must still be read, since the
            // read returning 0 is what ends the loop.
            if ((attente[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            char tampon[4096];
            const auto lu = read (attente[k].fd, tampon, sizeof (tampon));

            if (lu <= 0)
                ouverts[quel[k]] = false;
            else
                textes[quel[k]]->append (tampon, (size_t) lu);
        }
    }
}

} // namespace

Execution lancer (const std::vector<std::string>& arguments, const juce::File& dossier, int interrompreApres)
{
    Execution resultat;
    int sortie[2], erreurs[2];

    if (pipe (sortie) != 0 || pipe (erreurs) != 0)
        return resultat;

    std::vector<std::string> textes{ ONDARA_RENDU };
    textes.insert (textes.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once textes is complete, because growing the vector could move the
    // strings. envp follows the same rule.
    std::vector<char*> argv;
    for (auto& t : textes)
        argv.push_back (t.data());
    argv.push_back (nullptr);

    // The parent's environment, with HOME and XDG_DATA_HOME inside the folder.
    std::vector<std::string> variables;
    // Inherited values are dropped first, so the child does not see two entries for one name.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "HOME=", 5) != 0 && std::strncmp (*e, "XDG_DATA_HOME=", 14) != 0)
            variables.emplace_back (*e);
    variables.push_back ("HOME=" + dossier.getFullPathName().toStdString());
    variables.push_back ("XDG_DATA_HOME=" +
                         dossier.getChildFile (".local/share").getFullPathName().toStdString());
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Actions run in the order added; the child starts in the folder, so relative file arguments
    // resolve there.
    posix_spawn_file_actions_addchdir_np (&actions, dossier.getFullPathName().toRawUTF8());
    posix_spawn_file_actions_adddup2 (&actions, sortie[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, erreurs[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, sortie[0]);
    posix_spawn_file_actions_addclose (&actions, erreurs[0]);

    pid_t pid = 0;
    const int lance = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    // While the parent held a write end, vider would never see the end of the output.
    close (sortie[1]);
    close (erreurs[1]);

    if (lance == 0)
    {
        if (interrompreApres >= 0)
        {
            juce::Thread::sleep (interrompreApres);
            kill (pid, SIGINT);
        }

        int descripteurs[2] = { sortie[0], erreurs[0] };
        std::string* cibles[2] = { &resultat.sortie, &resultat.erreurs };
        vider (descripteurs, cibles);

        int etat = 0;
        rusage usage{};
        wait4 (pid, &etat, 0, &usage);
        // A child killed by SIGINT (2) gives 130, as in a shell; one that catches it and exits
        // gives its own code.
        resultat.code = WIFEXITED (etat) ? WEXITSTATUS (etat) : 128 + WTERMSIG (etat);
        // Linux reports ru_maxrss in kilobytes, so no conversion is needed.
        resultat.creteKo = usage.ru_maxrss;
    }

    close (sortie[0]);
    close (erreurs[0]);
    return resultat;
}

} // namespace essai
