#include "EtatLisible.h"

#include "Utf8.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ondara
{

namespace
{

// JUCE 7.0.5's XML reader, on crafted text, reads past the end of text that is
// not valid UTF-8 (and decodes overlong UTF-8 into markup), recurses once per nested element and once per
// entity a DOCTYPE defines in terms of itself (either exhausts the stack), and loops forever on a processing
// instruction inside an element. It also carries on parsing after many of its errors, so a check that only
// counts '<' can be fooled into seeing a shallow document. The text is therefore walked as the reader walks
// it, in a strict form of the XML JUCE writes: the declaration, comments, tags with quoted attributes, text
// and the entities JUCE writes. Any other construct refuses the state, which JUCE's writer never produces.
class Lecture
{
public:
    explicit Lecture (std::string_view t) : texte (t) {}

    bool lisible()
    {
        sauterBlancs();

        if (commencePar ("<?") && ! sauterApres (2, "?>"))
            return false;

        // Before the root: white space and comments only.
        for (;;)
        {
            sauterBlancs();

            if (! commencePar ("<!--"))
                break;

            if (! sauterApres (4, "-->"))
                return false;
        }

        if (! commencePar ("<"))
            return false;

        // The reader stops at the end of the root element: what follows is never read.
        int profondeur = 0;

        do
        {
            if (! noeudSuivant (profondeur) || profondeur > PROFONDEUR_MAX)
                return false;
        } while (profondeur > 0);

        return true;
    }

private:
    static constexpr int PROFONDEUR_MAX = 64;

    // One piece of content: a tag, a comment or a run of text.
    bool noeudSuivant (int& profondeur)
    {
        if (i >= texte.size())
            return false;

        if (texte[i] != '<')
            return texteCourant();

        if (commencePar ("<!--"))
            return sauterApres (4, "-->");

        const char suivant = i + 1 < texte.size() ? texte[i + 1] : '\0';

        // A DOCTYPE (its entities), CDATA, or an instruction past the declaration.
        if (suivant == '!' || suivant == '?')
            return false;

        if (suivant == '/')
        {
            --profondeur;
            return sauterApres (2, ">");
        }

        ++i;
        bool autoFermee = false;

        if (! balise (autoFermee))
            return false;

        if (! autoFermee)
            ++profondeur;

        return true;
    }

    // Text up to the next tag; its entities must be ones the reader expands in place.
    bool texteCourant()
    {
        while (i < texte.size() && texte[i] != '<')
        {
            if (texte[i] != '&')
                ++i;
            else if (! entite())
                return false;
        }

        return true;
    }

    // An opening tag after its '<': a name, then quoted attributes, then > or />.
    bool balise (bool& autoFermee)
    {
        if (! nom())
            return false;

        for (;;)
        {
            sauterBlancs();

            if (commencePar ("/>"))
            {
                i += 2;
                autoFermee = true;
                return true;
            }

            if (commencePar (">"))
            {
                ++i;
                return true;
            }

            if (! nom())
                return false;

            sauterBlancs();

            if (! commencePar ("="))
                return false;

            ++i;
            sauterBlancs();

            if (! valeurEntreGuillemets())
                return false;
        }
    }

    bool valeurEntreGuillemets()
    {
        if (i >= texte.size() || (texte[i] != '"' && texte[i] != '\''))
            return false;

        const char guillemet = texte[i++];

        while (i < texte.size() && texte[i] != guillemet)
        {
            if (texte[i] != '&')
                ++i;
            else if (! entite())
                return false;
        }

        if (i >= texte.size())
            return false;

        ++i;
        return true;
    }

    // Tested by hand rather than by the C library, whose answer follows the host's locale.
    static bool chiffre (char c) { return c >= '0' && c <= '9'; }
    static bool chiffreHexa (char c)
    {
        return chiffre (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static char minuscule (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

    // The reader's identifier characters, ASCII only.
    static bool caractereDeNom (char c)
    {
        return chiffre (c) || (minuscule (c) >= 'a' && minuscule (c) <= 'z') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    bool nom()
    {
        const auto debut = i;

        while (i < texte.size() && caractereDeNom (texte[i]))
            ++i;

        return i > debut;
    }

    // The five named entities (in any case, as the reader compares them) and the
    // numeric ones, which the reader consumes exactly; any other name it looks up
    // up to the next ';' anywhere further on.
    bool entite()
    {
        ++i;

        for (const std::string_view nomEntite : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto candidat = texte.substr (i, nomEntite.size());
            bool egal = candidat.size() == nomEntite.size();

            for (size_t k = 0; egal && k < candidat.size(); ++k)
                egal = minuscule (candidat[k]) == nomEntite[k];

            if (egal)
            {
                i += nomEntite.size();
                return true;
            }
        }

        if (! commencePar ("#"))
            return false;

        ++i;
        const bool hexa = commencePar ("x") || commencePar ("X");
        i += hexa ? 1 : 0;
        const auto debut = i;
        uint64_t code = 0;

        for (; i < texte.size() && i - debut < 13 && (hexa ? chiffreHexa (texte[i]) : chiffre (texte[i]));
             ++i)
            code = code * (hexa ? 16u : 10u) +
                   (uint64_t) (chiffre (texte[i]) ? texte[i] - '0' : minuscule (texte[i]) - 'a' + 10);

        // A character JUCE's strings can hold: beyond U+10FFFF its encoder writes
        // overlong UTF-8 (markup again once decoded), and it writes no zero or
        // surrogate itself.
        const bool caractere = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);

        // As many digits as the reader reads before it gives up on the entity.
        const auto chiffres = i - debut;

        if (chiffres == 0 || chiffres > (hexa ? 8u : 12u) || ! caractere || ! commencePar (";"))
            return false;

        ++i;
        return true;
    }

    // Only the blanks the reader also skips.
    void sauterBlancs()
    {
        while (i < texte.size() &&
               (texte[i] == ' ' || texte[i] == '\t' || texte[i] == '\n' || texte[i] == '\r'))
            ++i;
    }

    bool commencePar (std::string_view s) const { return texte.substr (i, s.size()) == s; }

    // Past the end marker, looked for as the reader does: after the opener, so
    // that "<!-->" opens a comment and does not close it.
    bool sauterApres (size_t ouverture, std::string_view fin)
    {
        const auto trouve = texte.find (fin, i + ouverture);

        if (trouve == std::string_view::npos)
            return false;

        i = trouve + fin.size();
        return true;
    }

    std::string_view texte;
    size_t i = 0;
};

constexpr size_t TAILLE_MAX_TEXTE = 1 << 20;

} // namespace

bool etatLisible (const void* donnees, int taille)
{
    if (taille <= 8)
        return true;

    const auto* octets = static_cast<const char*> (donnees);
    const auto longueur = juce::ByteOrder::littleEndianInt (octets + 4);
    auto fin = (size_t) juce::jmin ((int64_t) taille - 8, (int64_t) longueur);

    // The reader's text ends at the first zero byte, if there is one.
    if (const auto* zero = static_cast<const char*> (std::memchr (octets + 8, 0, fin)))
        fin = (size_t) (zero - (octets + 8));

    // Ours are about a kilobyte. The reader rebuilds an attribute's value at every
    // entity in it, in time that grows with the square of its length: megabytes
    // of them would hold the host up for seconds or minutes. As for the strict
    // UTF-8, JUCE writes every character beyond ASCII as an entity, so a state of
    // its own always passes.
    if (fin > TAILLE_MAX_TEXTE || ! utf8Strict (std::string_view (octets + 8, fin)))
        return false;

    return Lecture (std::string_view (octets + 8, fin)).lisible();
}

} // namespace ondara
