// Companion of the Velkora plug-ins, for those who develop or use Ondara: it
// listens on the loopback address, prints what each plug-in instance announces
// and every parameter change as readable lines, and sets a parameter from a
// command typed on its input.
//
// It speaks the link's wire format with its own code (not the plug-in's), so it
// also checks that format: each frame is a 4-byte magic number (bytes 4B 4C 45
// 56), a 4-byte little-endian length and one line of UTF-8 JSON.
//
// Port: the first free one of the six from 47860, or from VELKORA_PORT_ESSAI.
// Commands: see aide() below. End of input, or "quitter", stops it.

#include "Json.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using compagnon::Valeur;

constexpr std::uint32_t MAGIE = 0x56454C4B; // "VELK"
// Longest JSON accepted in one frame, in bytes (1 MiB). It limits how much decouper lets pile up
// while waiting for the rest of a frame.
constexpr std::uint32_t TAILLE_MAX = 1u << 20;
constexpr int PORT_PAR_DEFAUT = 47860;
constexpr int PORTS = 6;

struct Parametre
{
    std::string id, nom, texte;
};

// One accepted connection and what its plug-in has announced. main owns these and closes their
// sockets.
struct Instance
{
    // -1 once closed; main removes such instances at the end of the same turn.
    int fd = -1;
    // Counts up from 1 in order of connection and is not reused after a disconnection, so "#2"
    // keeps its meaning during a run.
    int numero = 0;
    // Bytes received but not yet cut into frames; it often ends in the middle of one.
    std::string recu;
    // Empty until the "bonjour" message arrives.
    std::string id, plugin, version, role;
    // The last list received, against which afficherParametres looks for changes.
    std::vector<Parametre> parametres;
};

void ecrire (const std::string& ligne)
{
    // std::endl flushes, so each line shows at once even when the output goes to a pipe.
    std::cout << ligne << std::endl;
}

void erreur (const std::string& ligne)
{
    std::cerr << ligne << std::endl;
}

// Until the id is known the connection number stands in for it. The eight characters shown can be
// typed back in a command, since trouver accepts the start of an id.
std::string etiquette (const Instance& i)
{
    return i.id.empty() ? "[#" + std::to_string (i.numero) + "]" : "[" + i.id.substr (0, 8) + "]";
}

int portDepart()
{
    const char* texte = std::getenv ("VELKORA_PORT_ESSAI");

    if (texte == nullptr)
        return PORT_PAR_DEFAUT;

    const long port = std::strtol (texte, nullptr, 10);
    // The highest start allowed is 65530, so that the sixth port is 65535. Text that is no number
    // reads as 0 and gives the default.
    return port < 1025 || port > 65536 - PORTS ? PORT_PAR_DEFAUT : (int) port;
}

// Returns the listening socket, which the caller must close, and leaves its port in the argument;
// -1 when none of the ports could be taken.
int ecouter (int& port)
{
    const int premier = portDepart();

    for (port = premier; port < premier + PORTS; ++port)
    {
        const int s = ::socket (AF_INET, SOCK_STREAM, 0);
        // SO_REUSEADDR lets the companion take its port again right after a restart, while old
        // connections may still linger in TIME_WAIT.
        const int un = 1;
        ::setsockopt (s, SOL_SOCKET, SO_REUSEADDR, &un, sizeof (un));

        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons ((std::uint16_t) port);
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::bind (s, reinterpret_cast<const sockaddr*> (&a), sizeof (a)) == 0 && ::listen (s, 16) == 0)
            return s;

        ::close (s);
    }

    return -1;
}

std::string trame (const std::string& json)
{
    std::string octets;

    // Shifting puts the low byte first whatever the byte order of the machine. The 21 bytes of the
    // welcome message give the length 15 00 00 00.
    for (const std::uint32_t mot : { MAGIE, (std::uint32_t) json.size() })
        for (int i = 0; i < 4; ++i)
            octets += (char) ((mot >> (8 * i)) & 0xFF);

    return octets + json;
}

// send may take part of the frame, so the loop goes on from what has been sent until nothing is
// left. True means the system has taken the bytes, not that the plug-in has read them.
bool envoyer (const Instance& i, const std::string& json)
{
    const auto octets = trame (json);
    size_t envoyes = 0;

    while (envoyes < octets.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE.
        const auto n = ::send (i.fd, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL);

        if (n > 0)
        {
            envoyes += (size_t) n;
            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        // The send buffer is full: waits up to a second for room. A plug-in that stops reading
        // therefore makes the call fail instead of blocking the companion for good.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            pollfd p{ i.fd, POLLOUT, 0 };

            if (::poll (&p, 1, 1000) > 0)
                continue;
        }

        return false;
    }

    return true;
}

std::string nomDePiste (const std::string& nom)
{
    return nom.empty() ? "piste sans nom" : "piste : « " + nom + " »";
}

// A missing list, or a member that is no array, gives no parameters. An element lacking a field is
// kept, with an empty string in its place.
std::vector<Parametre> lireParametres (const Valeur* liste)
{
    std::vector<Parametre> resultat;

    if (liste == nullptr || liste->genre != Valeur::Genre::tableau)
        return resultat;

    for (const auto& e : liste->elements)
        resultat.push_back ({ e.texteDe ("id"), e.texteDe ("nom"), e.texteDe ("texte") });

    return resultat;
}

void afficherBonjour (Instance& i, const Valeur& v)
{
    // Must come before the first line is printed, since etiquette switches from the number to the
    // id as soon as it is set.
    i.id = v.texteDe ("id");
    i.plugin = v.texteDe ("plugin");
    i.version = v.texteDe ("version");
    i.role = v.texteDe ("role");
    i.parametres = lireParametres (v.membre ("parametres"));

    ecrire (etiquette (i) + " bonjour : " + i.plugin + " " + i.version + " (" + i.role + "), hôte « " +
            v.texteDe ("logiciel") + " », " + nomDePiste (v.texteDe ("piste")) + ", " +
            std::to_string (i.parametres.size()) + (i.parametres.size() > 1 ? " paramètres" : " paramètre") +
            " (id " + i.id + ")");

    for (const auto& p : i.parametres)
        ecrire (etiquette (i) + "   " + p.id + " (" + p.nom + ") = " + p.texte);
}

// Prints what differs from the last list: "=" for a parameter not seen before, "old -> new" for
// one whose text has changed, nothing for the others. The message stands for the whole list, so a
// parameter missing from it is forgotten.
void afficherParametres (Instance& i, const Valeur& v)
{
    auto nouveaux = lireParametres (v.membre ("parametres"));

    for (const auto& p : nouveaux)
    {
        const Parametre* ancien = nullptr;

        for (const auto& a : i.parametres)
            if (a.id == p.id)
                ancien = &a;

        if (ancien == nullptr)
            ecrire (etiquette (i) + " " + p.id + " (" + p.nom + ") = " + p.texte);
        else if (ancien->texte != p.texte)
            ecrire (etiquette (i) + " " + p.id + " (" + p.nom + ") : " + ancien->texte + " -> " + p.texte);
    }

    // Comes last because ancien points into the old list during the loop.
    i.parametres = std::move (nouveaux);
}

void traiterMessage (Instance& i, const std::string& json)
{
    Valeur v;

    // The frame itself was well formed, so the next one can still be found and the connection
    // stays open, unlike after a bad header in decouper.
    if (! lireJson (json, v) || v.genre != Valeur::Genre::objet)
    {
        ecrire (etiquette (i) + " message illisible ignoré");
        return;
    }

    const auto type = v.texteDe ("type");

    if (type == "bonjour")
    {
        afficherBonjour (i, v);
        // The result is not used: main finds out about a broken connection when it next reads from
        // it.
        envoyer (i, R"({"type": "bienvenue"})");
    }
    else if (type == "parametres")
    {
        afficherParametres (i, v);
    }
    else if (type == "piste")
    {
        ecrire (etiquette (i) + " " + nomDePiste (v.texteDe ("piste")));
    }
    else
    {
        ecrire (etiquette (i) + " message « " + type + " » ignoré");
    }
}

// Cuts the frames received so far; false when the stream breaks the format.
bool decouper (Instance& i)
{
    // One read can bring several frames, or only part of one, so it goes on as long as a full
    // 8-byte header is there.
    while (i.recu.size() >= 8)
    {
        std::uint32_t mots[2] = {};

        // The cast to unsigned char matters for bytes from 0x80 up, which could otherwise be
        // sign-extended and fill the upper bits of the word.
        for (size_t m = 0; m < 2; ++m)
            for (size_t b = 0; b < 4; ++b)
                mots[m] |= (std::uint32_t) (unsigned char) i.recu[4 * m + b] << (8 * b);

        // With no valid start there is no way to tell where the next frame begins, so the
        // connection is given up.
        if (mots[0] != MAGIE)
        {
            ecrire (etiquette (i) + " nombre magique inattendu, connexion fermée");
            return false;
        }

        // Tested before waiting for the content, so that an oversized length is refused from the
        // header alone.
        if (mots[1] > TAILLE_MAX)
        {
            ecrire (etiquette (i) + " trame trop longue (" + std::to_string (mots[1]) +
                    " octets), connexion fermée");
            return false;
        }

        // The content is not complete: the header stays in recu and is read again when more bytes
        // arrive.
        if (i.recu.size() < 8 + (size_t) mots[1])
            return true;

        const auto json = i.recu.substr (8, mots[1]);
        i.recu.erase (0, 8 + (size_t) mots[1]);
        traiterMessage (i, json);
    }

    return true;
}

void aide()
{
    ecrire ("Commandes :");
    ecrire ("  regler <instance> <paramètre> valeur <0 à 1>   règle la position (0..1) du paramètre");
    ecrire ("  regler <instance> <paramètre> brut <valeur>    règle la valeur réelle (ex. seuil brut -12)");
    ecrire ("  liste                                          instances connectées et leurs paramètres");
    ecrire ("  aide                                           cette aide");
    ecrire ("  quitter                                        arrête le compagnon");
    ecrire ("<instance> : le début de son identifiant (8 caractères suffisent) ou #numéro.");
}

// Gives nullptr both when nothing matches and when several do, so a command cannot reach an
// instance picked by chance. The instance still belongs to the vector.
Instance* trouver (std::vector<std::unique_ptr<Instance>>& instances, const std::string& nom)
{
    Instance* trouvee = nullptr;

    for (auto& i : instances)
    {
        // "#3" must match the number in full, while an id needs only its beginning: rfind with
        // position 0 tests the start of the text and nowhere else.
        const bool correspond =
            (nom.size() > 1 && nom[0] == '#' && nom.substr (1) == std::to_string (i->numero)) ||
            (! i->id.empty() && i->id.rfind (nom, 0) == 0);

        if (correspond)
        {
            if (trouvee != nullptr)
                return nullptr; // ambiguous

            trouvee = i.get();
        }
    }

    return trouvee;
}

// Runs one typed line; false to stop.
bool commande (const std::string& ligne, std::vector<std::unique_ptr<Instance>>& instances)
{
    std::istringstream flot (ligne);
    std::vector<std::string> mots;

    for (std::string mot; flot >> mot;)
        mots.push_back (mot);

    if (mots.empty())
        return true;

    if (mots[0] == "quitter")
        return false;

    if (mots[0] == "aide")
    {
        aide();
        return true;
    }

    if (mots[0] == "liste")
    {
        if (instances.empty())
            ecrire ("Aucune instance connectée.");

        for (const auto& i : instances)
        {
            ecrire (etiquette (*i) + " #" + std::to_string (i->numero) + " " + i->plugin + " " + i->version +
                    " id " + i->id);

            for (const auto& p : i->parametres)
                ecrire (etiquette (*i) + "   " + p.id + " (" + p.nom + ") = " + p.texte);
        }

        return true;
    }

    // Exactly five words are needed, for instance: regler #1 seuil brut -12.
    if (mots[0] != "regler" || mots.size() != 5 || (mots[3] != "valeur" && mots[3] != "brut"))
    {
        erreur ("Commande inconnue : « " + ligne + " » (tapez « aide »).");
        return true;
    }

    auto* i = trouver (instances, mots[1]);

    if (i == nullptr)
    {
        erreur ("Aucune instance, ou plusieurs, pour « " + mots[1] + " ».");
        return true;
    }

    // A decimal comma is read as a point.
    auto texteNombre = mots[4];

    for (auto& c : texteNombre)
        if (c == ',')
            c = '.';

    Valeur nombre;

    // Using the JSON reader holds the number to JSON's grammar: "-0,5" passes once its comma is a
    // point, but "+3" and ".5" are refused.
    if (! lireJson (texteNombre, nombre) || nombre.genre != Valeur::Genre::nombre)
    {
        erreur ("Nombre illisible : « " + mots[4] + " ».");
        return true;
    }

    // mots[3] can go in as it is, being "valeur" or "brut" by now; mots[2] is free text and has to
    // be escaped. The example above gives {"type": "regler", "parametre": "seuil", "brut": -12}.
    const auto json = "{\"type\": \"regler\", \"parametre\": " + compagnon::enChaineJson (mots[2]) + ", \"" +
                      mots[3] + "\": " + compagnon::enNombreJson (nombre.nombre) + "}";

    if (envoyer (*i, json))
        ecrire (etiquette (*i) + " envoyé : regler " + mots[2] + " " + mots[3] + " " + texteNombre);
    else
        erreur (etiquette (*i) + " envoi impossible.");

    return true;
}

} // namespace

int main()
{
    // Also covers standard output: if its reader goes away, writing fails instead of killing the
    // process.
    std::signal (SIGPIPE, SIG_IGN);

    int port = 0;
    const int ecoute = ecouter (port);

    if (ecoute < 0)
    {
        erreur ("Aucun port libre de " + std::to_string (portDepart()) + " à " +
                std::to_string (portDepart() + PORTS - 1) + ".");
        return 1;
    }

    ecrire ("Compagnon Velkora à l'écoute sur 127.0.0.1:" + std::to_string (port) + " (tapez « aide »).");

    std::vector<std::unique_ptr<Instance>> instances;
    // Holds typed text until its newline arrives, as a read may stop in the middle of a line.
    std::string saisie;
    int numero = 0;

    for (;;)
    {
        // Rebuilt on each turn: entry 0 is the typed input, entry 1 the listening socket, and
        // entry k from 2 on belongs to instances[k - 2].
        std::vector<pollfd> attente{ { STDIN_FILENO, POLLIN, 0 }, { ecoute, POLLIN, 0 } };

        for (const auto& i : instances)
            attente.push_back ({ i->fd, POLLIN, 0 });

        if (::poll (attente.data(), attente.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;

            break;
        }

        // Any event counts, not just POLLIN: a closed input may show as a hang-up, and the read
        // below then returns 0 and ends the loop.
        if (attente[0].revents != 0)
        {
            char tampon[4096];
            const auto n = ::read (STDIN_FILENO, tampon, sizeof (tampon));

            if (n <= 0)
                break;

            saisie.append (tampon, (size_t) n);
            bool continuer = true;

            // One read may bring several lines. Those after "quitter" are not run.
            for (size_t fin; continuer && (fin = saisie.find ('\n')) != std::string::npos;)
            {
                const auto ligne = saisie.substr (0, fin);
                saisie.erase (0, fin + 1);
                continuer = commande (ligne, instances);
            }

            if (! continuer)
                break;
        }

        if (attente[1].revents != 0)
        {
            const int fd = ::accept (ecoute, nullptr, nullptr);

            if (fd >= 0)
            {
                auto i = std::make_unique<Instance>();
                i->fd = fd;
                i->numero = ++numero;
                ecrire (etiquette (*i) + " nouvelle connexion");
                // Added at the end, so the entries of attente still match their instances.
                instances.push_back (std::move (i));
            }
        }

        // The bound is attente and not instances: a connection accepted this turn has no entry yet
        // and waits for the next one.
        for (size_t k = 2; k < attente.size(); ++k)
        {
            if (attente[k].revents == 0)
                continue;

            auto& i = *instances[k - 2];
            char tampon[65536];
            const auto n = ::recv (i.fd, tampon, sizeof (tampon), 0);

            if (n > 0)
            {
                i.recu.append (tampon, (size_t) n);

                if (decouper (i))
                    continue;
            }
            else if (n < 0 && errno == EINTR)
            {
                continue;
            }
            else
            {
                // Reached when the other side has closed (0) as well as on a read error.
                ecrire (etiquette (i) + " déconnectée");
            }

            ::close (i.fd);
            // Marked but not removed yet, because erasing here would shift the instances that the
            // remaining entries refer to.
            i.fd = -1;
        }

        // Goes from the end so that an erasure does not move the elements still to be checked.
        for (size_t k = instances.size(); k-- > 0;)
            if (instances[k]->fd < 0)
                instances.erase (instances.begin() + (long) k);
    }

    for (const auto& i : instances)
        ::close (i->fd);

    ::close (ecoute);
    return 0;
}
