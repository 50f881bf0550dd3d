#pragma once

// The link client of a Velkora plug-in instance: it connects over TCP to the
// companion program on this computer, announces the instance, its track and its
// parameters, reports their changes, and applies the values the companion sets.
//
// Wire format: each message is one frame, a 4-byte magic number ("VELK" read as a
// big-endian number, written little-endian: 4B 4C 45 56 on the wire), a 4-byte
// little-endian payload length, then the payload, one line of UTF-8 JSON.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace velkora::reseau
{

// A JSON object value whose properties are set in the order given.
juce::var objet (std::initializer_list<std::pair<const char*, juce::var>> proprietes);

// First of the six ports tried: "VELKORA_PORT_ESSAI", read once per process.
int premierPort();

// The rule premierPort applies to the variable's text (null when it is unset):
// a decimal integer, 47860 when it is below 1025, unreadable or leaves no room
// for six ports.
int portDepuisTexte (const char* texte);

// For tests only: the clients try their ports from this one at their next pass
// instead of premierPort(); 0 goes back to premierPort().
void imposerPremierPort (int port);

// For tests only: while set, no client starts its thread. A program that must run
// on one thread alone (a reproducible fuzz run) goes without the link.
void sansLiaison (bool actif);

class Membre : private juce::Thread
{
public:
    class Connexion;

    // Does not start the thread: the owner wires the functions first.
    Membre (const juce::String& nomPlugin, const juce::String& nomRole, const juce::String& texteVersion);
    ~Membre() override;

    // Starts the link thread, unless sansLiaison is set.
    bool startThread (juce::Thread::Priority priorite);

    // Sends one message as a frame when connected; drops it otherwise (nothing is queued).
    void envoyer (const juce::var& message);

    bool estConnecte() const noexcept { return connecte.load(); }

    std::function<juce::var()> listerParametres;
    std::function<void (const juce::String&, float)> reglerNormalise;
    std::function<void (const juce::String&, float)> reglerBrut;
    std::function<void (const juce::var&)> autreMessage;

    juce::String logiciel;
    juce::String plugin;
    juce::String role;
    juce::String version;

    // Connection callbacks run on the message thread.
    bool surFilMessages = true;

    // 32 lowercase hexadecimal digits, one per instance for its whole life.
    const juce::String id;

private:
    std::unique_ptr<Connexion> connexion;

public:
    // Guards the connection, the track name and the writing of each frame.
    juce::CriticalSection verrou;

    // Last track name reported by the host (under verrou).
    juce::String piste;

private:
    void run() override;

    void annoncer (std::unique_ptr<Connexion> nouvelle);
    void patienter (int millisecondes);
    void traiter (const juce::MemoryBlock& donnees);

    // JSON text of the last parameter list sent (link thread only).
    juce::String derniers;

    std::atomic<bool> connecte{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Membre)
};

// Wires the client to a parameter tree: the parameter list, and the two ways the
// companion sets a parameter, each one complete host gesture.
void brancher (Membre& membre, juce::AudioProcessorValueTreeState& arbre);

} // namespace velkora::reseau
