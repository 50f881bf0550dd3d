#include "Membre.h"

#include "../../engine/Utf8.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if JUCE_WINDOWS
#error "The link client reads and writes its socket with POSIX calls."
#endif

#include <poll.h>
#include <sys/socket.h>

namespace velkora::reseau
{

namespace
{

// "VELK" read as a big-endian number.
constexpr juce::uint32 MAGIE = 0x56454C4B;

// Longest payload accepted. JUCE 7.0.5's InterprocessConnection allocates whatever
// length a header announces (2 GiB for a crafted one) and stops reading, without
// telling, on a wrong magic number: frames are read here by our own code instead.
constexpr juce::uint32 TAILLE_MAX = 1u << 20;

// Messages posted to the message thread and not yet handled beyond which the
// reader stops reading: the socket then holds a flooding companion back.
constexpr int EN_ATTENTE_MAX = 32;

constexpr int PORTS = 6;
constexpr int DELAI_CONNEXION_MS = 250;
constexpr int ATTENTE_CONNECTE_MS = 250;
constexpr int ATTENTE_ABSENT_MS = 2000;
constexpr int DELAI_ARRET_MS = 3000;

// Longest a frame may take to leave: a companion that stops reading loses the connection.
constexpr int DELAI_ECRITURE_MS = 250;

// Longest the link thread stays in one wait on the socket before looking whether it must stop.
constexpr int TRANCHE_MS = 50;

// Nesting that JUCE's JSON reader may be given: it calls itself once per level.
constexpr int PROFONDEUR_MAX = 64;

#if defined(MSG_NOSIGNAL)
constexpr int SANS_SIGNAL = MSG_NOSIGNAL;
#else
constexpr int SANS_SIGNAL = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

std::atomic<int> portImpose{ 0 };
std::atomic<bool> liaisonCoupee{ false };

int portDeDepart()
{
    const int impose = portImpose.load();
    return impose > 0 ? impose : premierPort();
}

double maintenantMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String enJson (const juce::var& valeur)
{
    return juce::JSON::toString (valeur, true, 15);
}

juce::MemoryBlock enOctets (const juce::String& texte)
{
    return { texte.toRawUTF8(), texte.getNumBytesAsUTF8() };
}

// A JSON number as a float; anything else reads as 0.
float nombre (const juce::var& valeur)
{
    const double d = valeur;

    if (std::isnan (d))
        return 0.0f;

    return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, d);
}

// What JUCE 7.0.5's JSON reader cannot take safely: it calls itself once per
// nesting level (a frame of '[' exhausts the stack) and gathers the digits of a
// number, and of its exponent, in fixed-size integers that overflow. No message
// of the link comes near these limits.
bool lisibleSansRisque (const char* texte, size_t taille)
{
    int profondeur = 0;
    size_t chiffres = 0, limite = 0;
    char guillemet = 0;

    for (size_t i = 0; i < taille; ++i)
    {
        const char c = texte[i];

        if (guillemet != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == guillemet)
                guillemet = 0;

            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (chiffres == 0)
            {
                const char avant = i > 0 ? texte[i - 1] : ' ';
                const char avantSigne = i > 1 ? texte[i - 2] : ' ';
                const bool exposant =
                    avant == 'e' || avant == 'E' ||
                    ((avant == '+' || avant == '-') && (avantSigne == 'e' || avantSigne == 'E'));
                limite = exposant ? 9 : 18;
            }

            if (++chiffres > limite)
                return false;

            continue;
        }

        chiffres = 0;

        if (c == '"' || c == '\'')
            guillemet = c;
        else if ((c == '[' || c == '{') && ++profondeur > PROFONDEUR_MAX)
            return false;
        else if (c == ']' || c == '}')
            profondeur = juce::jmax (0, profondeur - 1);
    }

    return true;
}

// The payload as a JSON value; void when it is not valid UTF-8 JSON that JUCE can read safely.
juce::var lireMessage (const juce::MemoryBlock& donnees)
{
    const auto* texte = static_cast<const char*> (donnees.getData());
    const auto taille = donnees.getSize();

    // JUCE's UTF-8 decoding reads past the end of invalid text, stops checking at a
    // zero byte, and reads overlong forms as the brackets and quotes counted below.
    if (taille == 0 || std::memchr (texte, 0, taille) != nullptr ||
        ! ondara::utf8Strict (std::string_view (texte, taille)) || ! lisibleSansRisque (texte, taille))
        return {};

    return juce::JSON::parse (juce::String::fromUTF8 (texte, (int) taille));
}

} // namespace

juce::var objet (std::initializer_list<std::pair<const char*, juce::var>> proprietes)
{
    auto* o = new juce::DynamicObject();
    juce::var resultat (o);

    for (const auto& [cle, valeur] : proprietes)
        o->setProperty (cle, valeur);

    return resultat;
}

int portDepuisTexte (const char* texte)
{
    constexpr int parDefaut = 47860;

    if (texte == nullptr)
        return parDefaut;

    // Digits alone, five at most, white space around them allowed: JUCE's reader
    // would take "50000abc", wrap 2^64 + 50000 round to 50000 and negate -2^63.
    const auto mot = juce::String::fromUTF8 (texte).trim();

    if (mot.isEmpty() || mot.length() > 5 || ! mot.containsOnly ("0123456789"))
        return parDefaut;

    const int port = mot.getIntValue();
    return port < 1025 || port > 65536 - PORTS ? parDefaut : port;
}

int premierPort()
{
    static const int port = portDepuisTexte (std::getenv ("VELKORA_PORT_ESSAI"));
    return port;
}

void imposerPremierPort (int port)
{
    portImpose.store (port);
}

void sansLiaison (bool actif)
{
    liaisonCoupee.store (actif);
}

//==============================================================================
// One TCP connection to the companion. The link thread connects it and reads it
// between its passes; any thread writes frames under the client's lock. What it
// receives reaches the message thread through a guard that the destructor
// closes, so that no callback runs once it is gone.
class Membre::Connexion
{
public:
    explicit Connexion (Membre& membre) : proprietaire (&membre), garde (std::make_shared<Garde>())
    {
        garde->connexion = this;
    }

    ~Connexion()
    {
        {
            const juce::ScopedLock attente (garde->verrou);
            garde->connexion = nullptr;
        }

        socket.close();
    }

    bool connectToSocket (const juce::String& hote, int port, int delaiMs)
    {
        if (! socket.connect (hote, port, delaiMs))
            return false;

        // On loopback, a connection to a free port of the ephemeral range may meet
        // itself (simultaneous open): that is no companion.
        if (socket.getBoundPort() == port)
        {
            socket.close();
            return false;
        }

#if defined(SO_NOSIGPIPE)
        const int un = 1;
        setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_NOSIGPIPE, &un, sizeof (un));
#endif
        return true;
    }

    // One frame; the caller holds the client's lock. A frame that cannot leave whole ends the connection.
    bool sendMessage (const juce::MemoryBlock& message)
    {
        if (perdue.load() || ! socket.isConnected())
            return false;

        const juce::uint32 debut[2] = { juce::ByteOrder::swapIfBigEndian (MAGIE),
                                        juce::ByteOrder::swapIfBigEndian ((juce::uint32) message.getSize()) };
        juce::MemoryBlock trame (sizeof (debut) + message.getSize());
        trame.copyFrom (debut, 0, sizeof (debut));
        trame.copyFrom (message.getData(), sizeof (debut), message.getSize());

        if (ecrire (static_cast<const char*> (trame.getData()), trame.getSize()))
            return true;

        perdre();
        return false;
    }

    // Reads what arrives for this long (link thread).
    void lire (int delaiMs)
    {
        const double fin = maintenantMs() + delaiMs;

        for (;;)
        {
            const double reste = fin - maintenantMs();

            if (proprietaire->threadShouldExit() || reste <= 0.0)
                return;

            const int tranche = (int) std::ceil (juce::jmin ((double) TRANCHE_MS, reste));

            if (perdue.load() || garde->enAttente.load() >= EN_ATTENTE_MAX)
            {
                if (perdue.load() && socket.isConnected())
                {
                    const juce::ScopedLock l (proprietaire->verrou);
                    socket.close();
                }

                proprietaire->wait (tranche);
                continue;
            }

            const int pret = attendre (POLLIN, tranche);

            if (pret == 0)
                continue;

            char tampon[16384];
            const auto recus = pret < 0 ? -1 : recevoir (tampon, sizeof (tampon));

            if (recus < 0 || ! decouper (tampon, (size_t) recus))
                perdre();
        }
    }

    void connectionLost()
    {
        proprietaire->connecte = false;
    }

    void messageReceived (const juce::MemoryBlock& message)
    {
        proprietaire->traiter (message);
    }

private:
    struct Garde
    {
        juce::CriticalSection verrou;
        Connexion* connexion = nullptr;
        std::atomic<int> enAttente{ 0 };
    };

    void perdre()
    {
        if (! perdue.exchange (true))
            poster ([] (Connexion& c) { c.connectionLost(); });
    }

    void poster (std::function<void (Connexion&)> rappel)
    {
        if (! proprietaire->surFilMessages)
        {
            rappel (*this);
            return;
        }

        auto g = garde;
        ++g->enAttente;

        const bool poste = juce::MessageManager::callAsync (
            [g, rappel]
            {
                {
                    const juce::ScopedLock attente (g->verrou);

                    if (g->connexion != nullptr)
                        rappel (*g->connexion);
                }

                --g->enAttente;
            });

        if (! poste)
            --g->enAttente;
    }

    // Cuts the stream into frames; false when it breaks the format.
    bool decouper (const char* octets, size_t nombre)
    {
        while (nombre > 0)
        {
            if (nbEntete < sizeof (entete))
            {
                const auto n = juce::jmin (sizeof (entete) - nbEntete, nombre);
                std::memcpy (entete + nbEntete, octets, n);
                nbEntete += n;
                octets += n;
                nombre -= n;

                if (nbEntete < sizeof (entete))
                    return true;

                if (juce::ByteOrder::littleEndianInt (entete) != MAGIE)
                    return false;

                attendu = juce::ByteOrder::littleEndianInt (entete + 4);

                if (attendu > TAILLE_MAX)
                    return false;

                if (attendu == 0)
                    nbEntete = 0;

                continue;
            }

            // The payload grows with what arrives, never to the announced length beforehand.
            const auto n = juce::jmin ((size_t) attendu - charge.size(), nombre);
            charge.insert (charge.end(), octets, octets + n);
            octets += n;
            nombre -= n;

            if (charge.size() == attendu)
            {
                juce::MemoryBlock message (charge.data(), charge.size());
                poster ([message] (Connexion& c) { c.messageReceived (message); });
                nbEntete = 0;
                charge.clear();

                if (charge.capacity() > 65536)
                    std::vector<char>().swap (charge);
            }
        }

        return true;
    }

    // > 0 ready, 0 not yet, < 0 broken.
    int attendre (short evenement, int delaiMs) const
    {
        pollfd p{ socket.getRawSocketHandle(), evenement, 0 };
        const int n = ::poll (&p, 1, delaiMs);

        if (n < 0)
            return errno == EINTR ? 0 : -1;

        if (n > 0 && (p.revents & POLLNVAL) != 0)
            return -1;

        return n;
    }

    // Bytes read, 0 when none are there yet, -1 when the connection is closed or broken.
    long recevoir (char* tampon, size_t taille)
    {
        const auto n = ::recv (socket.getRawSocketHandle(), tampon, taille, MSG_DONTWAIT);

        if (n > 0)
            return (long) n;

        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;

        return -1;
    }

    bool ecrire (const char* octets, size_t nombre)
    {
        const double limite = maintenantMs() + DELAI_ECRITURE_MS;

        while (nombre > 0)
        {
            const auto n = ::send (socket.getRawSocketHandle(), octets, nombre, MSG_DONTWAIT | SANS_SIGNAL);

            if (n > 0)
            {
                octets += n;
                nombre -= (size_t) n;
                continue;
            }

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            {
                const double reste = limite - maintenantMs();

                if (reste <= 0.0 || attendre (POLLOUT, (int) std::ceil (reste)) < 0)
                    return false;

                continue;
            }

            return false;
        }

        return true;
    }

    Membre* proprietaire;
    std::shared_ptr<Garde> garde;
    juce::StreamingSocket socket;
    std::atomic<bool> perdue{ false };

    unsigned char entete[8]{};
    size_t nbEntete = 0;
    juce::uint32 attendu = 0;
    std::vector<char> charge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connexion)
};

//==============================================================================
Membre::Membre (const juce::String& nomPlugin, const juce::String& nomRole, const juce::String& texteVersion)
    : juce::Thread ("Reseau Velkora"), plugin (nomPlugin), role (nomRole), version (texteVersion),
      id (juce::Uuid().toString())
{
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread (DELAI_ARRET_MS);

    // Taken out under the lock, destroyed outside it: its destructor waits for a
    // callback that may be running on the message thread.
    std::unique_ptr<Connexion> derniere;

    {
        const juce::ScopedLock l (verrou);
        derniere = std::move (connexion);
    }
}

bool Membre::startThread (juce::Thread::Priority priorite)
{
    return ! liaisonCoupee.load() && juce::Thread::startThread (priorite);
}

void Membre::envoyer (const juce::var& message)
{
    if (! connecte.load())
        return;

    const auto octets = enOctets (enJson (message));
    const juce::ScopedLock l (verrou);

    if (connexion != nullptr && connecte.load())
        connexion->sendMessage (octets);
}

void Membre::run()
{
    while (! threadShouldExit())
    {
        if (connecte.load())
        {
            if (listerParametres)
            {
                const auto liste = listerParametres();
                const auto texte = enJson (liste);

                if (texte != derniers)
                {
                    derniers = texte;
                    envoyer (objet ({ { "type", "parametres" }, { "parametres", liste } }));
                }
            }

            patienter (ATTENTE_CONNECTE_MS);
            continue;
        }

        const int premier = portDeDepart();
        std::unique_ptr<Connexion> nouvelle;

        for (int port = premier; port < premier + PORTS && nouvelle == nullptr && ! threadShouldExit();
             ++port)
        {
            auto essai = std::make_unique<Connexion> (*this);

            if (essai->connectToSocket ("127.0.0.1", port, DELAI_CONNEXION_MS))
                nouvelle = std::move (essai);
        }

        if (nouvelle != nullptr)
        {
            annoncer (std::move (nouvelle));
            patienter (ATTENTE_CONNECTE_MS);
            continue;
        }

        std::unique_ptr<Connexion> perimee;

        {
            const juce::ScopedLock l (verrou);
            perimee = std::move (connexion);
        }

        perimee.reset();
        wait (ATTENTE_ABSENT_MS);
    }
}

void Membre::annoncer (std::unique_ptr<Connexion> nouvelle)
{
    const auto liste = listerParametres ? listerParametres() : juce::var (juce::Array<juce::var>());
    derniers = enJson (liste);

    {
        const juce::ScopedLock l (verrou);
        std::swap (connexion, nouvelle);
        connecte = true;

        // The track name is read and the greeting written in one hold of the lock:
        // a "piste" message can never reach the companion before it.
        connexion->sendMessage (enOctets (enJson (objet ({ { "type", "bonjour" },
                                                           { "id", id },
                                                           { "plugin", plugin },
                                                           { "role", role },
                                                           { "version", version },
                                                           { "piste", piste },
                                                           { "logiciel", logiciel },
                                                           { "parametres", liste } }))));
    }

    // "nouvelle" now holds the previous connection, if any: destroyed here, after the lock.
}

void Membre::patienter (int millisecondes)
{
    // The connection is replaced only by this thread, so it can be read here without the lock.
    if (connexion != nullptr)
        connexion->lire (millisecondes);
    else
        wait (millisecondes);
}

void Membre::traiter (const juce::MemoryBlock& donnees)
{
    const auto message = lireMessage (donnees);
    const auto type = message.getProperty ("type", {}).toString();

    if (type == "regler")
    {
        const auto parametre = message.getProperty ("parametre", {}).toString();

        if (message.getDynamicObject()->hasProperty ("brut"))
        {
            if (reglerBrut)
                reglerBrut (parametre, nombre (message.getProperty ("brut", {})));
        }
        else if (reglerNormalise)
        {
            reglerNormalise (parametre, nombre (message.getProperty ("valeur", {})));
        }
    }
    else if (type == "bienvenue")
    {
        // The companion's greeting asks for nothing.
    }
    else if (autreMessage)
    {
        autreMessage (message);
    }
}

//==============================================================================
void brancher (Membre& membre, juce::AudioProcessorValueTreeState& arbre)
{
    auto* processeur = &arbre.processor;
    auto* parametres = &arbre;

    membre.listerParametres = [processeur]
    {
        juce::Array<juce::var> liste;

        for (auto* p : processeur->getParameters())
        {
            const auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);

            if (r == nullptr)
                continue;

            const float valeur = r->getValue();
            auto texte = r->getCurrentValueAsText();
            const auto unite = r->getLabel();

            if (unite.isNotEmpty() && ! texte.endsWith (unite))
                texte << " " << unite;

            liste.add (objet ({ { "id", r->getParameterID() },
                                { "nom", r->getName (40) },
                                { "valeur", (double) valeur },
                                { "brut", (double) r->convertFrom0to1 (valeur) },
                                { "texte", texte },
                                { "pas", r->getNumSteps() } }));
        }

        return juce::var (liste);
    };

    membre.reglerNormalise = [parametres] (const juce::String& id, float x)
    {
        if (auto* p = parametres->getParameter (id))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, x));
            p->endChangeGesture();
        }
    };

    membre.reglerBrut = [parametres] (const juce::String& id, float v)
    {
        if (auto* p = parametres->getParameter (id))
        {
            const auto& plage = p->getNormalisableRange();
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (plage.start, plage.end, v)));
            p->endChangeGesture();
        }
    };
}

} // namespace velkora::reseau
