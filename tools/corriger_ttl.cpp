// Rewrites the scale points of the LV2 bundle's parameters with real values,
// writes the ranges of float parameters as decimals and names the plug-in's class.
//
// JUCE 7.0.5 writes the scale points of choice and switch parameters as 0..1
// values ("Porte" at 0.8333 on a 0..6 range) while the host sends and expects
// values in the parameter's real range. Each scale point i of n is rewritten as
// minimum + i * (maximum - minimum) / (n - 1). Running it twice changes nothing.
//
// Usage: ondara_corriger_ttl <bundle folder>

#include <cstdio>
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

// Turtle reads 100 as an integer, and hosts and checkers want the range and
// scale points of a float parameter as floats: every integer there becomes a
// decimal (100.0), in the parameter blocks (those of float range) only.
std::string enDecimaux (std::string bloc)
{
    if (bloc.find ("rdfs:range atom:Float") == std::string::npos)
        return bloc;

    for (const std::string cle : { "lv2:default ", "lv2:minimum ", "lv2:maximum ", "rdf:value " })
    {
        for (auto p = bloc.find (cle); p != std::string::npos; p = bloc.find (cle, p + cle.size()))
        {
            const auto debut = p + cle.size();
            const auto fin = bloc.find_first_of (" ;,\t\n", debut);

            if (fin == std::string::npos || fin == debut)
                continue;

            const auto nombre = bloc.substr (debut, fin - debut);
            const size_t signe = nombre[0] == '+' || nombre[0] == '-' ? 1 : 0;

            if (nombre.size() > signe && nombre.find_first_not_of ("0123456789", signe) == std::string::npos)
                bloc.insert (fin, ".0");
        }
    }

    return bloc;
}

// The plug-in's class, which hosts sort their browsers by: it shapes the level.
std::string classer (std::string bloc)
{
    const std::string generique = "\ta lv2:Plugin ;";
    const auto p = bloc.find (generique);

    if (p != std::string::npos)
        bloc.replace (p, generique.size(), "\ta lv2:Plugin, lv2:DynamicsPlugin ;");

    return bloc;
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
        sortie += classer (enDecimaux (corrigerBloc (texte.substr (debut, fin - debut))));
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
