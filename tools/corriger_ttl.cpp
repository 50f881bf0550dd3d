// Rewrites the scale points of the LV2 bundle's parameters with real values.
//
// JUCE 7.0.5 writes the scale points of choice and switch parameters as 0..1
// values ("Porte" at 0.8333 on a 0..6 range) while the host sends and expects
// values in the parameter's real range. Each scale point i of n is rewritten as
// minimum + i * (maximum - minimum) / (n - 1). Running it twice changes nothing.
//
// It also completes what the wrapper leaves out for hosts' own controls and
// routing: the side-chain ports declared as such and named for the user, the
// port groups labelled, choices flagged as whole numbers, units on the knobs.
//
// Usage: ondara_corriger_ttl <bundle folder>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

bool lireNombre (const std::string& bloc, const std::string& cle, double& valeur)
{
    const auto p = bloc.find (cle);

    if (p == std::string::npos)
        return false;

    try
    {
        valeur = std::stod (bloc.substr (p + cle.size()));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::string ecrireNombre (double v)
{
    char texte[64];
    std::snprintf (texte, sizeof texte, "%.9g", v);
    return texte;
}

// One parameter description, from its subject to the " ." that ends it.
std::string corrigerBloc (std::string bloc)
{
    if (bloc.find ("lv2:scalePoint") == std::string::npos)
        return bloc;

    double minimum = 0.0, maximum = 0.0;

    if (! lireNombre (bloc, "lv2:minimum ", minimum) || ! lireNombre (bloc, "lv2:maximum ", maximum))
        return bloc;

    const std::string cle = "rdf:value ";
    std::vector<size_t> positions;

    for (auto p = bloc.find (cle); p != std::string::npos; p = bloc.find (cle, p + cle.size()))
        positions.push_back (p + cle.size());

    if (positions.size() < 2)
        return bloc;

    const auto n = positions.size();

    // From the last one, so that earlier positions stay valid.
    for (size_t k = n; k-- > 0;)
    {
        const auto debut = positions[k];
        const auto fin = bloc.find_first_of (" ;\n", debut);

        if (fin == std::string::npos)
            return bloc;

        const double v = minimum + (maximum - minimum) * (double) k / (double) (n - 1);
        bloc.replace (debut, fin - debut, ecrireNombre (v));
    }

    return bloc;
}

// Inserts `ligne` (one "\tpredicate object ;" line) after the first line of `bloc`
// that starts with `apres`, unless the block already has it.
std::string insererApres (std::string bloc, const std::string& apres, const std::string& ligne)
{
    if (bloc.find (ligne) != std::string::npos)
        return bloc;

    const auto p = bloc.find (apres);

    if (p == std::string::npos)
        return bloc;

    const auto fin = bloc.find ('\n', p);

    if (fin == std::string::npos)
        return bloc;

    bloc.insert (fin + 1, ligne);
    return bloc;
}

std::string remplacer (std::string texte, const std::string& ancien, const std::string& nouveau)
{
    if (const auto p = texte.find (ancien); p != std::string::npos)
        texte.replace (p, ancien.size(), nouveau);

    return texte;
}

// A parameter: choices as whole numbers (hosts otherwise show a bare slider), the
// unit of each knob. Switches already carry lv2:toggled.
std::string decrireParametre (std::string bloc)
{
    struct Unite
    {
        const char* sujet;
        const char* unite;
    };

    static const Unite unites[] = {
        { "plug:quantite\n", "units:pc" },
        { "plug:seuil\n", "units:db" },
        { "plug:bas\n", "units:hz" },
        { "plug:haut\n", "units:hz" },
    };

    if (bloc.find ("a lv2:Parameter ;") == std::string::npos)
        return bloc;

    bloc = remplacer (
        bloc, "lv2:portProperty lv2:enumeration ;", "lv2:portProperty lv2:integer , lv2:enumeration ;");

    for (const auto& u : unites)
        if (bloc.compare (0, std::strlen (u.sujet), u.sujet) == 0)
            bloc = insererApres (bloc, "\trdfs:range ", std::string ("\tunits:unit ") + u.unite + " ;\n");

    return bloc;
}

// A port group, labelled as the user reads it.
std::string nommerGroupe (std::string bloc)
{
    struct Nom
    {
        const char* nom;
        const char* etiquette;
    };

    static const Nom noms[] = {
        { "\tlv2:name \"Entree\" ;", "Entrée" },
        { "\tlv2:name \"Sidechain\" ;", "Entrée latérale" },
        { "\tlv2:name \"Sortie\" ;", "Sortie" },
    };

    if (bloc.find ("a pg:InputGroup ;") == std::string::npos &&
        bloc.find ("a pg:OutputGroup ;") == std::string::npos)
        return bloc;

    for (const auto& n : noms)
        if (bloc.find (n.nom) != std::string::npos)
            return insererApres (bloc, n.nom, std::string ("\trdfs:label \"") + n.etiquette + "\" ;\n");

    return bloc;
}

// The optional audio inputs are the side-chain: without lv2:isSideChain a host
// takes them for main inputs and feeds them nothing.
std::string declarerEntreeLaterale (std::string bloc)
{
    const std::string symbole = "lv2:symbol \"audio_in_";

    for (auto p = bloc.find (symbole); p != std::string::npos; p = bloc.find (symbole, p + symbole.size()))
    {
        const auto debut = bloc.rfind ('[', p);
        const auto fin = bloc.find (']', p);

        if (debut == std::string::npos || fin == std::string::npos)
            break;

        auto port = bloc.substr (debut, fin - debut);

        if (port.find ("lv2:connectionOptional") == std::string::npos)
            continue;

        port = remplacer (port,
                          "lv2:portProperty lv2:connectionOptional ;",
                          "lv2:portProperty lv2:connectionOptional , lv2:isSideChain ;");

        const bool droite = port.find ("port-groups#right") != std::string::npos;
        const auto nom = port.find ("lv2:name \"");

        if (nom != std::string::npos)
        {
            const auto debutNom = nom + std::strlen ("lv2:name \"");
            port.replace (debutNom,
                          port.find ('"', debutNom) - debutNom,
                          droite ? "Entrée latérale D" : "Entrée latérale G");
        }

        bloc.replace (debut, fin - debut, port);
        p = debut + port.size();
    }

    return bloc;
}

std::string completerDescription (const std::string& bloc)
{
    return declarerEntreeLaterale (nommerGroupe (decrireParametre (bloc)));
}

bool corrigerFichier (const fs::path& chemin)
{
    std::ifstream entree (chemin, std::ios::binary);
    std::stringstream tampon;
    tampon << entree.rdbuf();
    const std::string texte = tampon.str();

    if (! entree.good() && ! entree.eof())
        return false;

    std::string sortie;
    size_t debut = 0;

    // Blocks are separated by a blank line.
    while (debut < texte.size())
    {
        auto fin = texte.find ("\n\n", debut);
        fin = fin == std::string::npos ? texte.size() : fin + 2;
        sortie += completerDescription (corrigerBloc (texte.substr (debut, fin - debut)));
        debut = fin;
    }

    if (sortie == texte)
        return true;

    std::ofstream ecriture (chemin, std::ios::binary | std::ios::trunc);
    ecriture << sortie;
    return ecriture.good();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ondara_corriger_ttl <bundle folder>\n";
        return 2;
    }

    std::error_code erreur;
    bool ok = true;

    for (const auto& entree : fs::directory_iterator (argv[1], erreur))
        if (entree.path().extension() == ".ttl")
            ok = corrigerFichier (entree.path()) && ok;

    if (erreur)
    {
        std::cerr << "ondara_corriger_ttl: " << erreur.message() << '\n';
        return 1;
    }

    return ok ? 0 : 1;
}
