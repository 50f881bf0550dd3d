/*
 * Reads JSON text into a tree of Valeur and writes strings and numbers back as JSON. The reader
 * goes through the text once by recursive descent: lireJson resets the result and starts a
 * Lecteur, whose valeur picks a method from the first character and is called again by objet and
 * tableau for what they contain. These methods share one position, which each leaves just past
 * what it has read when it succeeds. A false from any of them goes straight up and ends the
 * reading, with no attempt to resume.
 */
#include "Json.h"

#include <charconv>
#include <cstdio>

namespace compagnon
{

namespace
{

// Bounds the recursion, so that deeply nested text cannot exhaust the stack. The outermost value
// has depth 0, and depth 64 is the last accepted.
constexpr int PROFONDEUR_MAX = 64;

class Lecteur
{
public:
    explicit Lecteur (const std::string& json) : texte (json) {}

    // After the value only spaces may remain: "1 2" stops at the 2 and is refused.
    bool lireTout (Valeur& v)
    {
        espaces();

        if (! valeur (v, 0))
            return false;

        espaces();
        return pos == texte.size();
    }

private:
    bool fin() const { return pos >= texte.size(); }
    // The '\0' given at the end of the text matches no character the callers look for, so they
    // need no separate end test. A real NUL in the text is refused in the same way.
    char courant() const { return fin() ? '\0' : texte[pos]; }

    void espaces()
    {
        while (! fin() &&
               (texte[pos] == ' ' || texte[pos] == '\t' || texte[pos] == '\n' || texte[pos] == '\r'))
            ++pos;
    }

    // On a mismatch pos stays partway through the word, which does no harm because the whole
    // reading then fails.
    bool mot (const char* attendu)
    {
        for (; *attendu != '\0'; ++attendu, ++pos)
            if (courant() != *attendu)
                return false;

        return true;
    }

    // The caller must have skipped the spaces and must pass a fresh Valeur, since the methods
    // below append to it. The kind is set before the content is read, so a failure can leave a
    // partly filled value.
    bool valeur (Valeur& v, int profondeur)
    {
        if (profondeur > PROFONDEUR_MAX)
            return false;

        switch (courant())
        {
            case '{':
                return objet (v, profondeur);
            case '[':
                return tableau (v, profondeur);
            case '"':
                v.genre = Valeur::Genre::texte;
                return chaine (v.texte);
            case 't':
                v.genre = Valeur::Genre::booleen;
                v.booleen = true;
                return mot ("true");
            case 'f':
                v.genre = Valeur::Genre::booleen;
                v.booleen = false;
                return mot ("false");
            case 'n':
                v.genre = Valeur::Genre::nul;
                return mot ("null");
            default:
                // Whatever cannot start another kind of value ends up here, the end of the text
                // included; nombre refuses it for want of a digit.
                return nombre (v);
        }
    }

    bool objet (Valeur& v, int profondeur)
    {
        v.genre = Valeur::Genre::objet;
        ++pos;
        espaces();

        // An empty object is recognised here alone. After a comma the loop insists on another key,
        // so {"a":1,} is refused.
        if (courant() == '}')
        {
            ++pos;
            return true;
        }

        for (;;)
        {
            std::string cle;
            espaces();

            // The quote must be tested first, because chaine skips its first character without
            // looking at it.
            if (courant() != '"' || ! chaine (cle))
                return false;

            espaces();

            if (courant() != ':')
                return false;

            ++pos;
            espaces();
            Valeur membre;

            if (! valeur (membre, profondeur + 1))
                return false;

            // A repeated key is stored again, not replaced; membre then finds the first one.
            v.membres.emplace_back (std::move (cle), std::move (membre));
            espaces();

            if (courant() == ',')
            {
                ++pos;
                continue;
            }

            if (courant() != '}')
                return false;

            ++pos;
            return true;
        }
    }

    bool tableau (Valeur& v, int profondeur)
    {
        v.genre = Valeur::Genre::tableau;
        ++pos;
        espaces();

        // As with objects, closing at once is allowed only here: in "[1,]" the bracket after the
        // comma is taken for a value and refused.
        if (courant() == ']')
        {
            ++pos;
            return true;
        }

        for (;;)
        {
            espaces();
            Valeur element;

            if (! valeur (element, profondeur + 1))
                return false;

            v.elements.push_back (std::move (element));
            espaces();

            if (courant() == ',')
            {
                ++pos;
                continue;
            }

            if (courant() != ']')
                return false;

            ++pos;
            return true;
        }
    }

    // Needs exactly four digits, each adding four bits: "00e9" gives 0xE9.
    bool hex4 (unsigned& code)
    {
        code = 0;

        for (int i = 0; i < 4; ++i, ++pos)
        {
            const char c = courant();
            code <<= 4;

            if (c >= '0' && c <= '9')
                code |= (unsigned) (c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= (unsigned) (c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= (unsigned) (c - 'A' + 10);
            else
                return false;
        }

        return true;
    }

    // Puts six bits in each continuation byte and the rest in the lead byte: 0xE9 becomes C3 A9.
    // chaine passes no surrogate and nothing above 0x10FFFF, so four bytes are enough.
    static void utf8 (unsigned code, std::string& sortie)
    {
        if (code < 0x80)
        {
            sortie += (char) code;
        }
        else if (code < 0x800)
        {
            sortie += (char) (0xC0 | (code >> 6));
            sortie += (char) (0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            sortie += (char) (0xE0 | (code >> 12));
            sortie += (char) (0x80 | ((code >> 6) & 0x3F));
            sortie += (char) (0x80 | (code & 0x3F));
        }
        else
        {
            sortie += (char) (0xF0 | (code >> 18));
            sortie += (char) (0x80 | ((code >> 12) & 0x3F));
            sortie += (char) (0x80 | ((code >> 6) & 0x3F));
            sortie += (char) (0x80 | (code & 0x3F));
        }
    }

    bool chaine (std::string& sortie)
    {
        ++pos; // opening quote

        for (;;)
        {
            // Tested with fin and not with courant, so that a missing closing quote is told apart
            // from a NUL in the text.
            if (fin())
                return false;

            const char c = texte[pos++];

            if (c == '"')
                return true;

            // JSON wants control characters escaped. Without the cast, bytes from 0x80 up would be
            // negative where char is signed, and accented text would be refused.
            if ((unsigned char) c < 0x20)
                return false;

            if (c != '\\')
            {
                sortie += c;
                continue;
            }

            const char e = courant();
            // If the text ends after the backslash, pos goes one past its size here; e is then
            // '\0' and the default case refuses it at once.
            ++pos;

            switch (e)
            {
                case '"':
                case '\\':
                case '/':
                    sortie += e;
                    break;
                case 'b':
                    sortie += '\b';
                    break;
                case 'f':
                    sortie += '\f';
                    break;
                case 'n':
                    sortie += '\n';
                    break;
                case 'r':
                    sortie += '\r';
                    break;
                case 't':
                    sortie += '\t';
                    break;
                case 'u':
                {
                    unsigned code = 0;

                    if (! hex4 (code))
                        return false;

                    // A high surrogate takes the low one that must follow.
                    if (code >= 0xD800 && code < 0xDC00)
                    {
                        unsigned bas = 0;

                        if (! mot ("\\u") || ! hex4 (bas) || bas < 0xDC00 || bas >= 0xE000)
                            return false;

                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (bas - 0xDC00);
                    }
                    else if (code >= 0xDC00 && code < 0xE000)
                    {
                        // A low surrogate on its own is no character and has no valid UTF-8 form.
                        return false;
                    }

                    utf8 (code, sortie);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    // Walks through the JSON grammar first, because from_chars also takes forms that JSON forbids,
    // such as "inf" or "1.".
    bool nombre (Valeur& v)
    {
        const size_t debut = pos;
        const auto chiffres = [this]
        {
            const size_t avant = pos;

            while (courant() >= '0' && courant() <= '9')
                ++pos;

            return pos > avant;
        };

        if (courant() == '-')
            ++pos;

        // A leading zero stands alone: in "01" the 1 is left over, and the caller refuses it.
        if (courant() == '0')
            ++pos;
        else if (! chiffres())
            return false;

        if (courant() == '.')
        {
            ++pos;

            if (! chiffres())
                return false;
        }

        if (courant() == 'e' || courant() == 'E')
        {
            ++pos;

            if (courant() == '+' || courant() == '-')
                ++pos;

            if (! chiffres())
                return false;
        }

        v.genre = Valeur::Genre::nombre;
        const auto [fin, erreur] = std::from_chars (texte.data() + debut, texte.data() + pos, v.nombre);
        // A number outside the range of a double is still valid JSON and is accepted. from_chars
        // then leaves v.nombre as it was, 0 in a fresh Valeur.
        return erreur == std::errc() || erreur == std::errc::result_out_of_range;
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& texte;
    size_t pos = 0;
};

} // namespace

// The pointer leads into this Valeur's own list, so it lasts no longer than that list stays
// unchanged.
const Valeur* Valeur::membre (const std::string& cle) const
{
    for (const auto& [nom, valeur] : membres)
        if (nom == cle)
            return &valeur;

    return nullptr;
}

// An absent member, one of another kind and an empty string all give the same answer.
std::string Valeur::texteDe (const std::string& cle) const
{
    const auto* v = membre (cle);
    return v != nullptr && v->genre == Genre::texte ? v->texte : std::string();
}

bool lireJson (const std::string& json, Valeur& resultat)
{
    // The reader appends to strings and lists, so what an earlier reading left must go first.
    // After a false, the result may hold part of the tree.
    resultat = Valeur();
    return Lecteur (json).lireTout (resultat);
}

std::string enChaineJson (const std::string& texte)
{
    std::string sortie = "\"";

    for (const char c : texte)
    {
        switch (c)
        {
            case '"':
                sortie += "\\\"";
                break;
            case '\\':
                sortie += "\\\\";
                break;
            case '\n':
                sortie += "\\n";
                break;
            case '\r':
                sortie += "\\r";
                break;
            case '\t':
                sortie += "\\t";
                break;
            default:
                if ((unsigned char) c < 0x20)
                {
                    char echappe[8];
                    std::snprintf (echappe, sizeof (echappe), "\\u%04x", (unsigned) c);
                    sortie += echappe;
                }
                else
                {
                    sortie += c;
                }
        }
    }

    return sortie + "\"";
}

std::string enNombreJson (double nombre)
{
    char tampon[32];
    // Gives the shortest text that reads back as the same double, with a point whatever the
    // locale. It takes at most 24 characters, such as -2.2250738585072014e-308.
    const auto [fin, erreur] = std::to_chars (tampon, tampon + sizeof (tampon), nombre);
    return erreur == std::errc() ? std::string (tampon, fin) : std::string ("0");
}

} // namespace compagnon
