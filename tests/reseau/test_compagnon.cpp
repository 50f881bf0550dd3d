// The companion program against a real plug-in instance: what it prints, and
// parameters set from commands typed on its input.

#include "engine/PluginProcessor.h"
#include "tests/reseau/CompagnonEssai.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace
{

// The companion run as a child process, its input and output on pipes.
class Programme
{
public:
    // Returns early if a pipe cannot be made, leaving pid at -1, which lance reports as a failed
    // start.
    Programme (const char* chemin, int port)
    {
        int versEnfant[2] = { -1, -1 }, depuisEnfant[2] = { -1, -1 };

        if (::pipe (versEnfant) != 0 || ::pipe (depuisEnfant) != 0)
            return;

        std::vector<std::string> variables;

        // Drops an inherited value of the variable before adding this test's own, so that the
        // child finds a single definition.
        for (char** v = environ; *v != nullptr; ++v)
            if (std::string (*v).rfind ("VELKORA_PORT_ESSAI=", 0) != 0)
                variables.emplace_back (*v);

        variables.push_back ("VELKORA_PORT_ESSAI=" + std::to_string (port));
        std::vector<char*> env;

        // Pointers are taken once the vector is complete; a later push_back could move the strings
        // and leave them dangling.
        for (auto& v : variables)
            env.push_back (v.data());

        env.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, versEnfant[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, depuisEnfant[1], STDOUT_FILENO);

        // The actions run in the order added, so the pipe ends are first duplicated onto standard
        // input and output, then closed. A child that kept the write end of its own input would
        // not see that input end.
        for (const int fd : { versEnfant[0], versEnfant[1], depuisEnfant[0], depuisEnfant[1] })
            posix_spawn_file_actions_addclose (&actions, fd);

        char* arguments[] = { const_cast<char*> (chemin), nullptr };

        if (posix_spawn (&pid, chemin, &actions, nullptr, arguments, env.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        ::close (versEnfant[0]);
        ::close (depuisEnfant[1]);
        // The parent keeps the opposite ends. Its copies of the child's ends are closed above, so
        // reading reports the end of output once the child is gone.
        entree = versEnfant[1];
        sortie = depuisEnfant[0];
        ::fcntl (sortie, F_SETFL, O_NONBLOCK);
    }

    // Kills a child that is still running and waits for it, so no process or zombie outlives the
    // test.
    ~Programme()
    {
        if (pid > 0 && ! termine())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &statut, 0);
        }

        ::close (entree);
        ::close (sortie);
    }

    Programme (const Programme&) = delete;
    Programme& operator= (const Programme&) = delete;

    bool lance() const { return pid > 0; }

    void taper (const std::string& ligne)
    {
        const auto texte = ligne + "\n";
        ASSERT_EQ (::write (entree, texte.data(), texte.size()), (ssize_t) texte.size());
    }

    // Waits for an output line containing every piece.
    bool attendreLigne (const std::vector<juce::String>& morceaux, int delaiMs)
    {
        // All lines kept so far are searched again, so one printed before the call also counts.
        return essai::attendreQue (
            [&]
            {
                lire();

                for (const auto& ligne : lignes)
                {
                    bool toutes = true;

                    for (const auto& m : morceaux)
                        toutes = toutes && ligne.contains (m);

                    if (toutes)
                        return true;
                }

                return false;
            },
            delaiMs);
    }

    // Once waitpid has collected the child it cannot do so again, so the result is remembered in
    // fini and statut.
    bool termine()
    {
        if (fini)
            return true;

        fini = ::waitpid (pid, &statut, WNOHANG) == pid;
        return fini;
    }

    // Gives -1 while the end has not been seen by termine, and also when a signal ended the child.
    int codeDeSortie() const { return fini && WIFEXITED (statut) ? WEXITSTATUS (statut) : -1; }

    juce::String tout() const
    {
        return juce::StringArray (lignes.data(), (int) lignes.size()).joinIntoString ("\n");
    }

private:
    void lire()
    {
        char tampon[4096];

        // The descriptor is non-blocking, so the loop stops when the pipe is empty as well as at
        // end of output.
        for (ssize_t n; (n = ::read (sortie, tampon, sizeof (tampon))) > 0;)
            recu.append (tampon, (size_t) n);

        // Bytes after the last newline wait in recu. Decoding whole lines keeps a UTF-8 character
        // split between two reads intact.
        for (size_t fin; (fin = recu.find ('\n')) != std::string::npos;)
        {
            lignes.push_back (juce::String::fromUTF8 (recu.data(), (int) fin));
            recu.erase (0, fin + 1);
        }
    }

    pid_t pid = -1;
    int entree = -1, sortie = -1;
    int statut = 0;
    bool fini = false;
    std::string recu;
    std::vector<juce::String> lignes;
};

float reel (OndaraProcessor& p, const char* id)
{
    auto* param = p.arbre.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

} // namespace

TEST (Compagnon, AfficheEtRegleUneInstance)
{
    const int base = essai::portsLibres (6);
    ASSERT_NE (base, 0);

    Programme compagnon (ONDARA_COMPAGNON, base);
    ASSERT_TRUE (compagnon.lance());
    // The companion must be listening before the processor exists, so that the client can find it
    // on an early pass.
    ASSERT_TRUE (compagnon.attendreLigne ({ "127.0.0.1:" + juce::String (base) }, 5000)) << compagnon.tout();

    // The client tries the companion's ports at each pass, for as long as the test runs.
    struct Ports
    {
        // Declared before the processor and so destroyed after it: the imposed port holds for the
        // client's whole life.
        explicit Ports (int premier) { velkora::reseau::imposerPremierPort (premier); }
        ~Ports() { velkora::reseau::imposerPremierPort (0); }
    } ports (base);

    OndaraProcessor p;
    // The companion shows and accepts the first 8 characters of the identifier; the seuil command
    // below uses the full one.
    const auto court = p.membre.id.substring (0, 8);

    EXPECT_TRUE (compagnon.attendreLigne ({ "[" + court + "]", "bonjour", "Ondara 1.0.0" }, 3000))
        << compagnon.tout();
    EXPECT_TRUE (compagnon.attendreLigne (
        { "[" + court + "]", juce::String::fromUTF8 ("quantite (Quantité) = 100 %") }, 1000))
        << compagnon.tout();

    // "valeur" is normalised: 0,25 of the 0 to 100 % range is 25 %. The decimal comma is part of
    // the test.
    compagnon.taper ("regler " + court.toStdString() + " quantite valeur 0,25");
    EXPECT_TRUE (essai::attendreQue ([&] { return std::abs (reel (p, "quantite") - 25.0f) < 1e-3f; }, 3000));
    EXPECT_TRUE (compagnon.attendreLigne (
        { "[" + court + "]", juce::String::fromUTF8 ("(Quantité) : 100 % -> 25 %") }, 2000))
        << compagnon.tout();

    // "brut" is in the parameter's own units, here decibels.
    compagnon.taper ("regler " + p.membre.id.toStdString() + " seuil brut -12");
    EXPECT_TRUE (essai::attendreQue ([&] { return std::abs (reel (p, "seuil") + 12.0f) < 1e-3f; }, 3000));

    juce::AudioProcessor::TrackProperties piste;
    // The name holds the same quotation marks that the companion prints around it, so they appear
    // nested in the expected line.
    piste.name = juce::String::fromUTF8 ("Basse « sub »");
    p.updateTrackProperties (piste);
    EXPECT_TRUE (compagnon.attendreLigne ({ juce::String::fromUTF8 ("piste : « Basse « sub » »") }, 2000))
        << compagnon.tout();

    compagnon.taper ("quitter");
    EXPECT_TRUE (essai::attendreQue ([&] { return compagnon.termine(); }, 3000));
    // Also fails if the companion was killed by a signal, since codeDeSortie then gives -1.
    EXPECT_EQ (compagnon.codeDeSortie(), 0);
}
