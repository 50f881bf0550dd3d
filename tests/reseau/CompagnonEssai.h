#pragma once

// A companion for the tests, written apart from the link client: a listening
// socket on the loopback address, its own framing, raw bytes when needed. It is
// served from the test's thread (the message thread) while the tests wait, with
// the message queue, so that the client's callbacks run meanwhile.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace essai
{

constexpr std::uint32_t MAGIE_VELK = 0x56454C4B;

// Handles the pending messages of the message thread and serves every live
// companion until the condition holds or the delay runs out.
bool attendreQue (const std::function<bool()>& condition, int delaiMs);

// The same for a fixed time.
void patienter (int delaiMs);

// First of `nombre` consecutive ports that nothing uses on the loopback address,
// below the range the system gives to outgoing connections.
int portsLibres (int nombre);

// Open file descriptors and threads of this process.
int nbDescripteurs();
int nbFils();

// Peak virtual memory of this process, in bytes.
std::int64_t memoireVirtuelleMax();

struct Trame
{
    int connexion = 0; // numbered from 1 in the order of acceptance
    std::array<unsigned char, 8> entete{};
    std::string charge;

    juce::var json() const;
    juce::String type() const;
};

// Frame bytes: magic, little-endian length, payload.
std::string trame (const std::string& charge, std::uint32_t magie = MAGIE_VELK);

class CompagnonEssai
{
public:
    // Listens on 127.0.0.1:port; a short backlog lets a test fill it.
    explicit CompagnonEssai (int port, int file = 16);
    ~CompagnonEssai();

    CompagnonEssai (const CompagnonEssai&) = delete;
    CompagnonEssai& operator= (const CompagnonEssai&) = delete;

    bool enEcoute() const { return ecoute >= 0; }

    // When false, connections stay in the listener's queue.
    bool accepte = true;

    // Accepts what is waiting and reads what has arrived, without blocking.
    void servir();

    int nbConnexions() const { return acceptees; }
    bool clientPresent() const { return client >= 0; }

    // Connections that the client closed.
    int nbFermeturesClient() const { return fermeturesClient; }

    std::vector<Trame> trames;
    std::vector<const Trame*> tramesDe (const juce::String& type, int connexion = 0) const;

    // Writes bytes to the current client; false if they could not all leave in time.
    bool envoyer (const std::string& octets);
    bool envoyerJson (const std::string& json) { return envoyer (trame (json)); }

    void fermerClient();
    void fermer();

private:
    int ecoute = -1;
    int client = -1;
    int acceptees = 0;
    int fermeturesClient = 0;
    std::string recu;
};

} // namespace essai
