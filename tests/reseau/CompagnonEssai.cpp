/*
 * Plays the listening end of the link on the test's own thread, so sockets and messages advance
 * while a test waits. attendreQue repeats uneRonde, which calls servir on the companions listed in
 * vivants and then dispatches queued messages. servir drains the client socket into recu, cuts
 * complete frames into trames and then accepts newcomers, in that order. envoyer runs the same
 * rounds when its socket is full. The counters read from /proc let tests compare the process
 * before and after an operation.
 */
#include "CompagnonEssai.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace juce
{
// Handles one pending message of the message thread (JUCE's own plug-in message
// thread on Linux declares it the same way); the library is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace essai
{

namespace
{

// Raw pointers, not owned: the constructor adds a companion once it listens and fermer takes it
// out, so no entry outlives its object.
std::vector<CompagnonEssai*>& vivants()
{
    static std::vector<CompagnonEssai*> liste;
    return liste;
}

double maintenant()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void uneRonde()
{
    for (auto* c : vivants())
        c->servir();

    int traites = 0;

    // The cap of 100 hands control back to the caller's condition and deadline even if messages
    // keep arriving.
    while (traites < 100 && juce::dispatchNextMessageOnSystemQueue (true))
        ++traites;

    if (traites == 0)
        juce::Thread::sleep (1);
}

sockaddr_in adresse (int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons ((std::uint16_t) port);
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return a;
}

// SO_REUSEADDR is not set here, so a port with connections still in TIME_WAIT counts as taken.
bool portLibre (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    const auto a = adresse (port);
    const bool libre = s >= 0 && ::bind (s, reinterpret_cast<const sockaddr*> (&a), sizeof (a)) == 0;

    if (s >= 0)
        ::close (s);

    return libre;
}

int compterEntrees (const char* dossier)
{
    int n = 0;

    if (DIR* d = ::opendir (dossier))
    {
        while (const dirent* e = ::readdir (d))
            n += e->d_name[0] != '.' ? 1 : 0;

        ::closedir (d);
    }

    return n;
}

} // namespace

bool attendreQue (const std::function<bool()>& condition, int delaiMs)
{
    const double fin = maintenant() + delaiMs;

    // The condition is tested before the deadline, so it is checked once more after the last round
    // and at least once with a zero delay.
    while (! condition())
    {
        if (maintenant() >= fin)
            return false;

        uneRonde();
    }

    return true;
}

void patienter (int delaiMs)
{
    attendreQue ([] { return false; }, delaiMs);
}

int portsLibres (int nombre)
{
    std::mt19937 hasard (std::random_device{}());
    // Keeps the whole run below 32000: for 7 ports the highest base is 31993 and the last port
    // 31999.
    std::uniform_int_distribution<int> tirage (20000, 32000 - nombre);

    for (int essai = 0; essai < 200; ++essai)
    {
        const int base = tirage (hasard);
        bool libres = true;

        for (int i = 0; i < nombre && libres; ++i)
            libres = portLibre (base + i);

        if (libres)
            return base;
    }

    // No run found in 200 draws; callers test for 0.
    return 0;
}

int nbDescripteurs()
{
    return compterEntrees ("/proc/self/fd") - 1; // the listing's own
}

int nbFils()
{
    return compterEntrees ("/proc/self/task");
}

std::int64_t memoireVirtuelleMax()
{
    std::ifstream etat ("/proc/self/status");
    std::string ligne;

    // The kernel writes this figure in kB: 2048 becomes 2097152 bytes. stoll skips the leading
    // blanks and stops at the unit.
    while (std::getline (etat, ligne))
        if (ligne.rfind ("VmPeak:", 0) == 0)
            return std::stoll (ligne.substr (7)) * 1024;

    return 0;
}

juce::var Trame::json() const
{
    return juce::JSON::parse (juce::String::fromUTF8 (charge.data(), (int) charge.size()));
}

juce::String Trame::type() const
{
    return json().getProperty ("type", {}).toString();
}

std::string trame (const std::string& charge, std::uint32_t magie)
{
    std::string octets;
    const auto taille = (std::uint32_t) charge.size();

    // Low byte first: the default magic leaves as 4B 4C 45 56, and a length of 300 as 2C 01 00 00.
    for (const std::uint32_t mot : { magie, taille })
        for (int i = 0; i < 4; ++i)
            octets.push_back ((char) ((mot >> (8 * i)) & 0xFF));

    return octets + charge;
}

CompagnonEssai::CompagnonEssai (int port, int file)
{
    ecoute = ::socket (AF_INET, SOCK_STREAM, 0);
    // Lets a test listen again on a port whose connections have just closed.
    const int un = 1;
    ::setsockopt (ecoute, SOL_SOCKET, SO_REUSEADDR, &un, sizeof (un));
    const auto a = adresse (port);

    if (::bind (ecoute, reinterpret_cast<const sockaddr*> (&a), sizeof (a)) != 0 ||
        ::listen (ecoute, file) != 0)
    {
        ::close (ecoute);
        ecoute = -1;
        return;
    }

    ::fcntl (ecoute, F_SETFL, O_NONBLOCK);
    vivants().push_back (this);
}

CompagnonEssai::~CompagnonEssai()
{
    fermer();
}

void CompagnonEssai::servir()
{
    // What the current client sent, and whether it left, before a new one replaces it.
    while (client >= 0)
    {
        char tampon[65536];
        const auto n = ::recv (client, tampon, sizeof (tampon), 0);

        if (n > 0)
        {
            recu.append (tampon, (size_t) n);
            continue;
        }

        // Zero is an orderly close. EAGAIN means nothing more for now; other errors count as the
        // client leaving.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        {
            // Its frames stay to be cut below.
            ++fermeturesClient;
            ::close (client);
            client = -1;
        }

        break;
    }

    // The magic is not checked here but kept in entete, for the tests to judge.
    while (recu.size() >= 8)
    {
        std::uint32_t longueur = 0;

        for (int i = 3; i >= 0; --i)
            longueur = (longueur << 8) | (unsigned char) recu[4 + (size_t) i];

        // An incomplete frame stays in recu until a later call brings the rest.
        if (recu.size() < 8 + (size_t) longueur)
            break;

        Trame t;
        t.connexion = acceptees;
        std::copy (recu.begin(), recu.begin() + 8, t.entete.begin());
        t.charge = recu.substr (8, longueur);
        trames.push_back (std::move (t));
        recu.erase (0, 8 + (size_t) longueur);
    }

    if (ecoute < 0 || ! accepte)
        return;

    for (;;)
    {
        const int nouveau = ::accept (ecoute, nullptr, nullptr);

        if (nouveau < 0)
            break;

        ::fcntl (nouveau, F_SETFL, O_NONBLOCK);
        // Also empties recu, so that half a frame from the old client is not glued to the new
        // one's first bytes.
        fermerClient();
        client = nouveau;
        ++acceptees;
    }
}

// The pointers lead into trames and may dangle once another frame is stored. A connexion of 0
// accepts any connection.
std::vector<const Trame*> CompagnonEssai::tramesDe (const juce::String& type, int connexion) const
{
    std::vector<const Trame*> resultat;

    for (const auto& t : trames)
        if (t.type() == type && (connexion == 0 || t.connexion == connexion))
            resultat.push_back (&t);

    return resultat;
}

bool CompagnonEssai::envoyer (const std::string& octets)
{
    size_t envoyes = 0;
    const double fin = maintenant() + 5000.0;

    while (client >= 0 && envoyes < octets.size() && maintenant() < fin)
    {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test program.
        const auto n = ::send (client, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL);

        if (n > 0)
            envoyes += (size_t) n;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            uneRonde();
        else
            break;
    }

    return envoyes == octets.size();
}

void CompagnonEssai::fermerClient()
{
    if (client >= 0)
        ::close (client);

    client = -1;
    recu.clear();
}

// Can be called again without effect, as the destructor does after an explicit call.
void CompagnonEssai::fermer()
{
    fermerClient();

    if (ecoute >= 0)
        ::close (ecoute);

    ecoute = -1;
    auto& liste = vivants();
    liste.erase (std::remove (liste.begin(), liste.end(), this), liste.end());
}

} // namespace essai
