#pragma once

// Just enough JSON for the companion: a strict reader and the writing of strings
// and numbers. Written for the companion alone, so that it reads what the
// plug-ins send without sharing their code.

#include <string>
#include <utility>
#include <vector>

namespace compagnon
{

struct Valeur
{
    enum class Genre
    {
        nul,
        booleen,
        nombre,
        texte,
        tableau,
        objet
    };

    Genre genre = Genre::nul;
    bool booleen = false;
    double nombre = 0.0;
    std::string texte;
    std::vector<Valeur> elements;
    std::vector<std::pair<std::string, Valeur>> membres; // in the order written

    // The member of that name, or nullptr.
    const Valeur* membre (const std::string& cle) const;

    // The member's text when it is a string, else empty.
    std::string texteDe (const std::string& cle) const;
};

// Reads one JSON value that fills the whole text (spaces around it aside);
// false on any error or beyond 64 levels of nesting.
bool lireJson (const std::string& json, Valeur& resultat);

// The text as a JSON string, quotes included.
std::string enChaineJson (const std::string& texte);

// A finite number as JSON text.
std::string enNombreJson (double nombre);

} // namespace compagnon
