// The saved state: byte layout, round trips, restore rules and bad data.

#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace
{

using ondara::FormePerso;

// Restores saved states into OndaraProcessor instances and checks the bytes written, the parameter
// values, the user shape and what the host is told. The helpers build or open the binary envelope,
// so a test can write XML by hand, wrap it, restore it, then read the result through valeur and
// lireFormePerso. The refusal tests save a snapshot before the restore and compare it with one
// taken after, so neither a partial read nor a fall back to defaults goes unnoticed. Tests share
// no processor. A listener on the stack is declared after its processor and so dies first, which
// is why it is removed by hand.
struct EcouteHote : juce::AudioProcessorListener
{
    int etats = 0;
    int parametres = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parametres; }

    // Counts a change only when nonParameterStateChanged is its sole flag among those tested: one
    // that also carries latency, parameter info or a program change is left out.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        if (d.nonParameterStateChanged && ! d.latencyChanged && ! d.parameterInfoChanged &&
            ! d.programChanged)
            ++etats;
    }
};

// Two of these blocks are equal only byte for byte, so comparing them covers the shape, the
// parameters and any unknown content together.
juce::MemoryBlock sauver (OndaraProcessor& p)
{
    juce::MemoryBlock bloc;
    p.getStateInformation (bloc);
    return bloc;
}

// The text starts after 8 bytes, 4 of magic number and 4 of length, and one zero follows it, hence
// 8 + 1 = 9 bytes less than the block. The block must hold at least those 9 bytes.
juce::String texteXml (const juce::MemoryBlock& bloc)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bloc.getData()) + 8, (int) bloc.getSize() - 9);
}

// The text as JUCE's binary state lays it out: magic number, length, text, a zero.
juce::MemoryBlock envelopperOctets (const std::string& xml)
{
    juce::MemoryOutputStream sortie;
    // writeInt puts the low byte first, so 0x21324356 comes out as 56 43 32 21, which is "VC2!" in
    // ASCII.
    sortie.writeInt (0x21324356);
    // The length is in bytes, not characters, and leaves out the final zero.
    sortie.writeInt ((int) xml.size());
    sortie.write (xml.data(), xml.size());
    sortie.writeByte (0);
    return sortie.getMemoryBlock();
}

// For text that is valid Unicode. Malformed byte sequences have to go straight to
// envelopperOctets, since a juce::String would not keep them.
juce::MemoryBlock envelopper (const juce::String& xml)
{
    return envelopperOctets (xml.toStdString());
}

// Takes the value in the parameter's own unit, such as -41 for "seuil". The host call wants 0 to
// 1, so convertTo0to1 comes first. The id must exist, because the pointer is used unchecked.
void regler (OndaraProcessor& p, const char* id, float reel)
{
    auto* param = p.arbre.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (reel));
}

// Reads the raw value, which is in the parameter's own unit and not 0 to 1, so it compares
// directly with what regler was given.
float valeur (OndaraProcessor& p, const char* id)
{
    return p.arbre.getRawParameterValue (id)->load();
}

// A shape unlike the default one, whose baked table steps from 0 at index 511 to 1 at index 512.
// That step makes it easy to tell whether a restore really reached the engine.
FormePerso formePorte()
{
    return FormePerso::depuisForme (5);
}

TEST (Etat, EnveloppeEtDocumentSurUneLigne)
{
    OndaraProcessor p;
    const auto bloc = sauver (p);
    const auto* octets = static_cast<const uint8_t*> (bloc.getData());

    // Stops the test here if the block is too short: the sizes are unsigned, so the subtraction of
    // 9 below would wrap to a huge number.
    ASSERT_GT (bloc.getSize(), 9u);
    EXPECT_EQ (std::memcmp (octets, "VC2!", 4), 0);
    uint32_t longueur = 0;
    // Copied out rather than read through a cast pointer, which would assume alignment and break
    // the aliasing rules.
    std::memcpy (&longueur, octets + 4, 4);
    EXPECT_EQ (longueur, bloc.getSize() - 9);
    EXPECT_EQ (octets[bloc.getSize() - 1], 0);

    const auto xml = texteXml (bloc);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ONDARA ")) << xml;
    EXPECT_FALSE (xml.containsChar ('\n'));
    // Points are separated by semicolons and hold x, y and rounding as whole ten-thousandths: "300
    // 0 3800" is x = 0.03, y = 0, rounding = 0.38.
    EXPECT_TRUE (xml.contains ("formePerso=\"0 0 0;300 0 3800;7500 10000 0;10000 10000 0\"")) << xml;
    EXPECT_TRUE (xml.contains ("<PARAM id=\"vitesse\" value=\"2.0\"/>")) << xml;
    EXPECT_TRUE (xml.contains ("<PARAM id=\"seuil\" value=\"-24.0\"/>")) << xml;
    EXPECT_TRUE (xml.contains ("<PARAM id=\"haut\" value=\"150.0\"/>")) << xml;
}

TEST (Etat, AllerRetourEntreDeuxInstances)
{
    OndaraProcessor source;
    // The values set here differ from the defaults, for example 63 against 100 for "quantite", so
    // a restore that did nothing would fail the comparison.
    regler (source, "quantite", 63.0f);
    regler (source, "forme", 6.0f);
    regler (source, "mode", 1.0f);
    regler (source, "seuil", -41.0f);
    regler (source, "bas", 1230.0f);
    regler (source, "haut", 4500.0f);
    source.changerFormePerso (formePorte(), false);

    const auto premier = sauver (source);

    OndaraProcessor cible;
    cible.setStateInformation (premier.getData(), (int) premier.getSize());

    for (const auto* id :
         { "quantite", "forme", "vitesse", "ternaire", "mode", "seuil", "ecoute", "bande", "bas", "haut" })
        EXPECT_EQ (valeur (cible, id), valeur (source, id)) << id;

    EXPECT_EQ (cible.lireFormePerso(), formePorte());
    // Looks past the stored text: the restore must also bake the table the engine plays from, step
    // included.
    EXPECT_EQ (cible.moteur.tablePerso[511].load(), 0.0f);
    EXPECT_EQ (cible.moteur.tablePerso[512].load(), 1.0f);
    // Saving what was just restored gives the same text, so repeated save and load cycles do not
    // make values drift.
    EXPECT_EQ (texteXml (sauver (cible)), texteXml (premier));

    // A fresh instance round-trips to the same document too.
    OndaraProcessor neuf, copie;
    const auto etatNeuf = sauver (neuf);
    copie.setStateInformation (etatNeuf.getData(), (int) etatNeuf.getSize());
    EXPECT_EQ (sauver (copie), etatNeuf);
}

TEST (Etat, RacineEnMinusculesAcceptee)
{
    OndaraProcessor p;
    // An empty restore must be harmless, and the processor must still accept a real state
    // afterwards.
    p.setStateInformation (nullptr, 0);
    const auto xml =
        juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ondara formePerso=\"0 0 0;10000 10000 0\">"
                      "<PARAM id=\"quantite\" value=\"42.0\"/></ondara>");
    const auto bloc = envelopper (xml);
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());

    EXPECT_EQ (valeur (p, "quantite"), 42.0f);
    // Two points, (0, 0) and (1, 1), with no rounding are the same shape as preset 4.
    EXPECT_EQ (p.lireFormePerso(), FormePerso::depuisForme (4));
}

// Missing children go back to their defaults; a bad shape gives the default shape.
TEST (Etat, FormeIllisibleDonneLaFormeParDefaut)
{
    for (const auto* attribut : { "formePerso=\"n'importe quoi\"", "formePerso=\"\"", "" })
    {
        SCOPED_TRACE (attribut);
        OndaraProcessor p;
        // Moves the shape and "vitesse" away from their defaults first; otherwise their return to
        // the defaults could not be seen.
        p.changerFormePerso (formePorte(), false);
        regler (p, "vitesse", 4.0f);

        const auto xml = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ONDARA ") + attribut +
                         "><PARAM id=\"seuil\" value=\"-12.0\"/><PARAM id=\"forme\" value=\"6.0\"/></ONDARA>";
        const auto bloc = envelopper (xml);
        p.setStateInformation (bloc.getData(), (int) bloc.getSize());

        EXPECT_EQ (valeur (p, "seuil"), -12.0f);
        EXPECT_EQ (valeur (p, "forme"), 6.0f);
        // "vitesse" is absent from the document, so it drops from 4 to its default of 2 instead of
        // keeping the value it had before the restore.
        EXPECT_EQ (valeur (p, "vitesse"), 2.0f);
        EXPECT_EQ (p.lireFormePerso(), ondara::FORME_DEFAUT);
        // The tree's property is rewritten as well, so the next save holds the default shape's
        // text and not the unreadable one.
        EXPECT_EQ (p.arbre.state.getProperty ("formePerso").toString(),
                   juce::String (ondara::FORME_DEFAUT.versTexte()));
    }
}

TEST (Etat, DonneesInvalidesNeChangentRien)
{
    OndaraProcessor reference;
    const auto bon = sauver (reference);

    struct Cas
    {
        const char* nom;
        juce::MemoryBlock donnees;
    };

    std::vector<Cas> cas;
    cas.push_back ({ "vide", {} });
    // Exactly the header, magic number and length, with no text behind it.
    cas.push_back ({ "huit octets", juce::MemoryBlock (bon.getData(), 8) });

    auto magie = bon;
    static_cast<char*> (magie.getData())[0] = 'X';
    cas.push_back ({ "mauvais nombre magique", magie });

    auto zero = bon;
    // The text is still there after the header, but the length now claims zero bytes.
    std::memset (static_cast<char*> (zero.getData()) + 4, 0, 4);
    cas.push_back ({ "longueur nulle", zero });

    auto negative = bon;
    // Four 0xff bytes read as a signed 32-bit integer give -1.
    std::memset (static_cast<char*> (negative.getData()) + 4, 0xff, 4);
    cas.push_back ({ "longueur negative", negative });

    cas.push_back ({ "pas du XML", envelopper ("ceci n'est pas du XML") });
    // Well formed up to the instruction, and it carries a "quantite" of 5, so a reader that kept
    // what it had parsed so far would change the saved state.
    cas.push_back ({ "instruction dans un element",
                     envelopper ("<?xml version=\"1.0\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\">"
                                 "<PARAM id=\"quantite\" value=\"5.0\"/>x<?y?>0</ONDARA>") });
    auto nul = bon;
    // Byte 40 of the block is character 32 of the text, the F of "UTF-8" in the declaration. The
    // header's length still counts everything after the zero.
    static_cast<char*> (nul.getData())[40] = 0;
    cas.push_back ({ "octet nul dans le texte", nul });
    cas.push_back (
        { "XML coupe",
          envelopper ("<?xml version=\"1.0\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\"><PARAM") });
    cas.push_back ({ "autre racine",
                     envelopper ("<?xml version=\"1.0\"?> <AUTRE formePerso=\"0 0 0;10000 10000 0\"/>") });

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        OndaraProcessor p;
        // Neither 37 nor this shape is a default, so the test catches a reset to defaults as well
        // as a partly applied document.
        regler (p, "quantite", 37.0f);
        p.changerFormePerso (formePorte(), false);
        const auto avant = sauver (p);

        EcouteHote ecoute;
        // Added after the setup, so the notifications that the edits above may send are not
        // counted.
        p.addListener (&ecoute);
        p.setStateInformation (c.donnees.getData(), (int) c.donnees.getSize());
        p.removeListener (&ecoute);

        EXPECT_EQ (sauver (p), avant);
        EXPECT_EQ (p.lireFormePerso(), formePorte());
        EXPECT_EQ (ecoute.etats, 0);
    }
}

// A stored length larger than the data: only the bytes present are read.
TEST (Etat, LongueurPlusGrandeQueLesDonnees)
{
    OndaraProcessor source;
    regler (source, "quantite", 12.0f);
    auto bloc = sauver (source);
    // Still positive as a signed 32-bit integer, so it is not turned away as a negative length;
    // the read has to be cut to the size of the block.
    const uint32_t enorme = 0x7ffffff0;
    std::memcpy (static_cast<char*> (bloc.getData()) + 4, &enorme, 4);

    OndaraProcessor p;
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());
    EXPECT_EQ (valeur (p, "quantite"), 12.0f);
}

// Values that read as no finite number send their parameter back to its default.
TEST (Etat, ValeursNonFiniesDonnentLeDefaut)
{
    OndaraProcessor p;
    regler (p, "quantite", 12.0f);
    regler (p, "haut", 4000.0f);
    // 1e39 and 1e70 are finite as doubles but exceed the float maximum of about 3.4e38. The last
    // PARAM gives id and value twice: whichever pair is kept, "bas" and "forme" must both end at
    // their defaults, 20 and 0. A plain "-7" with no decimals is read.
    const auto xml = juce::String (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\">"
        "<PARAM id=\"quantite\" value=\"nan\"/><AUTRE id=\"haut\" value=\"1e39\"/>"
        "<PARAM id=\"seuil\" value=\"-7\"/><PARAM id=\"bas\" value=\"1e70\" id=\"forme\" value=\"nan\"/>"
        "</ONDARA>");
    const auto bloc = envelopper (xml);
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());

    EXPECT_EQ (valeur (p, "quantite"), 100.0f);
    EXPECT_EQ (valeur (p, "haut"), 150.0f);
    EXPECT_EQ (valeur (p, "seuil"), -7.0f);
    EXPECT_EQ (valeur (p, "forme"), 0.0f);
    EXPECT_EQ (valeur (p, "bas"), 20.0f);
}

// The state fuzzer's finding: an exponent whose digits overflowed JUCE's number
// reader. Such a value, like any that is not a plain number, is not read: its
// parameter returns to its default.
TEST (Etat, NombresIllisiblesDonnentLeDefaut)
{
    OndaraProcessor p;
    regler (p, "quantite", 12.0f);
    regler (p, "seuil", -40.0f);
    regler (p, "bas", 300.0f);
    // "-7 dB" starts with a number but is refused whole, so "seuil" returns to -24 and not to -7.
    // Spaces around a number are allowed, so " 250.0 " gives 250.
    const auto xml =
        juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\">"
                      "<PARAM id=\"quantite\" value=\"1e3055555555555555555555555555555an\"/>"
                      "<PARAM id=\"seuil\" value=\"-7 dB\"/><PARAM id=\"bas\" value=\" 250.0 \"/></ONDARA>");
    const auto bloc = envelopper (xml);
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());

    EXPECT_EQ (valeur (p, "quantite"), 100.0f);
    EXPECT_EQ (valeur (p, "seuil"), -24.0f);
    EXPECT_EQ (valeur (p, "bas"), 250.0f);
}

// Unknown content at three levels, a root attribute, a child element and an attribute on a known
// PARAM, must survive a restore followed by a save.
TEST (Etat, InconnusConservesALaSauvegarde)
{
    OndaraProcessor p;
    const auto xml =
        juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\" "
                      "futur=\"oui\"><PARAM id=\"quantite\" value=\"80.0\" note=\"x\"/>"
                      "<REGLAGE_FUTUR a=\"1\"/></ONDARA>");
    const auto bloc = envelopper (xml);
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());

    const auto sauve = texteXml (sauver (p));
    EXPECT_TRUE (sauve.contains ("futur=\"oui\"")) << sauve;
    EXPECT_TRUE (sauve.contains ("<REGLAGE_FUTUR a=\"1\"/>")) << sauve;
    EXPECT_TRUE (sauve.contains ("note=\"x\"")) << sauve;
}

// Restoring never marks the project modified; an edit that asks for it does, once.
TEST (Etat, NotificationsALHote)
{
    OndaraProcessor source;
    regler (source, "quantite", 55.0f);
    source.changerFormePerso (formePorte(), false);
    const auto bloc = sauver (source);

    OndaraProcessor p;
    EcouteHote ecoute;
    p.addListener (&ecoute);

    // This restore changes both a parameter and the shape, so there was something to report, and
    // the count still stays at 0.
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());
    EXPECT_EQ (ecoute.etats, 0);

    p.changerFormePerso (FormePerso::depuisForme (3), false);
    EXPECT_EQ (ecoute.etats, 0);

    // The shape is the one already in place: the notification follows the flag, not whether the
    // shape differs.
    p.changerFormePerso (FormePerso::depuisForme (3), true);
    EXPECT_EQ (ecoute.etats, 1);

    p.removeListener (&ecoute);
}

// Counts writes to the shape property alone. Changes to other properties, such as a parameter's
// value, reach this callback too and add nothing.
struct EcouteArbre : juce::ValueTree::Listener
{
    int changements = 0;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        changements += id == juce::Identifier ("formePerso") ? 1 : 0;
    }
};

TEST (FormeCourante, ChangerNormaliseCuitEtEcritLeTexte)
{
    OndaraProcessor p;
    EXPECT_EQ (p.lireFormePerso(), ondara::FORME_DEFAUT);

    FormePerso brute;
    // Out of range on purpose. The end points are pulled out to x = 0 and x = 1, while y = 2 and
    // rounding = 3 are both cut to 1.
    brute.points = { { 0.3f, 0.5f, 0.0f }, { 0.7f, 2.0f, 3.0f } };
    EcouteArbre ecoute;
    p.arbre.state.addListener (&ecoute);

    p.changerFormePerso (brute, false);
    const auto rangee = p.lireFormePerso();
    // Has to stop the test on failure, because the lines below index both points.
    ASSERT_EQ (rangee.points.size(), 2u);
    EXPECT_EQ (rangee.points[0].x, 0.0f);
    EXPECT_EQ (rangee.points[1].x, 1.0f);
    EXPECT_EQ (rangee.points[1].y, 1.0f);
    EXPECT_EQ (rangee.points[1].arrondi, 1.0f);
    EXPECT_EQ (p.arbre.state.getProperty ("formePerso").toString(), "0 5000 0;10000 10000 10000");
    // Indices 0 and 1024 are the two ends of the table, so they hold the heights of the first and
    // last points.
    EXPECT_EQ (p.moteur.tablePerso[0].load(), 0.5f);
    EXPECT_EQ (p.moteur.tablePerso[1024].load(), 1.0f);
    EXPECT_EQ (ecoute.changements, 1);

    // The same shape again leaves the tree's listeners alone.
    p.changerFormePerso (brute, false);
    EXPECT_EQ (ecoute.changements, 1);
    p.arbre.state.removeListener (&ecoute);

    // Choosing a preset leaves the user shape as it is.
    regler (p, "forme", 5.0f);
    EXPECT_EQ (p.lireFormePerso(), rangee);
}

} // namespace

namespace
{

// Crafted project files that JUCE's XML reader would recurse on without end
// (nesting hidden from a naive count of tags, entities defined in terms of
// themselves) are refused whole, before the reader sees them; the text JUCE
// writes, comments and every entity it writes included, is still read.
TEST (Etat, TextesQuiEpuiseraientLaPileRefuses)
{
    // Raw bytes: some rows are not valid UTF-8, which a juce::String would not keep.
    // All but one stay under the 1 MiB limit, so that it is the walk that refuses them.
    const std::string tete ("<?xml version=\"1.0\"?> <ONDARA formePerso=\"0 0 0;10000 10000 0\">");
    // The count is chosen against the size limit: 200000 times the 3 bytes of "<a>" is 600000,
    // under 1048576. Longer patterns pass 80000 instead, so 12 bytes give 960000.
    const auto fois = [] (const std::string& motif, int n = 200000)
    {
        std::string r;
        for (int k = 0; k < n; ++k)
            r += motif;
        return r;
    };
    const std::string entite ("<!DOCTYPE ONDARA [<!ENTITY a \"x&a;\">]><ONDARA formePerso=\"&a;\"/>");
    // '<', '>' and '&' written in overlong UTF-8, which JUCE's reader decodes as such.
    const std::string inf ("\xC0\xBC"), sup ("\xC0\xBE"), et ("\xC0\xA6");

    // Overlong form: C0 BC decodes to 0x3C, the same as '<'. In the "<!-->" row the comment is
    // still open after those characters and ends at the "-->" inside what looks like an attribute,
    // so the tags after it are real nesting. 1114112 is 0x110000, one past the last code point,
    // and 55296 is 0xD800, the first surrogate.
    const std::pair<const char*, std::string> refuses[] = {
        { "imbrication simple", tete + fois ("<a>") },
        { "fermetures dans le texte", tete + fois ("<a>/>") },
        { "fermetures dans un attribut", tete + fois ("<a x=\"/>\">", 80000) },
        { "fermetures dans un commentaire", tete + fois ("<a><!--/>-->", 80000) },
        // The reader reports these errors but carries on with what follows.
        { "guillemet hors d'un attribut", tete + "<a \"" + fois ("<b>") + "\">" },
        { "entite qui avale un guillemet", tete + "<a b=\"&#x\"c=\"" + fois ("<b>") + "\">" },
        { "entite recursive", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + entite },
        { "entites en boucle",
          "<?xml version=\"1.0\"?><!DOCTYPE ONDARA [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"
          "<ONDARA formePerso=\"0 0 0;10000 10000 0\"><PARAM id=\"quantite\" "
          "value=\"1\">&a;</PARAM></ONDARA>" },
        { "balises en UTF-8 trop long", tete + fois (inf + "a" + sup) + "</ONDARA>" },
        { "instruction en UTF-8 trop long",
          tete + "<PARAM id=\"quantite\" value=\"5.0\"/>x" + inf + "?y?>0</ONDARA>" },
        { "commentaire ferme en UTF-8 trop long",
          "<!-- --" + sup + "<!DOCTYPE ONDARA [<!ENTITY a \"x&a;\">]><ONDARA formePerso=\"" + et +
              "a;\"/> --><ONDARA/>" },
        // The reader looks for a comment's or an instruction's end after its opener.
        { "commentaire <!-->", tete + "<!--><PARAM x=\"-->" + fois ("<a>") + "\"/></ONDARA>" },
        { "instruction <?>", "<?><ONDARA/>?>" + entite },
        { "fin cachee dans un commentaire", tete + "<!--></ONDARA>-->&#x" },
        // Characters JUCE's strings cannot hold: encoded as overlong UTF-8, a zero, a surrogate.
        { "caractere au-dela de U+10FFFF", tete + "&#x40003C;</ONDARA>" },
        { "caractere au-dela de U+10FFFF, en decimal", tete + "<PARAM value=\"&#1114112;\"/></ONDARA>" },
        { "caractere nul", tete + "<PARAM value=\"&#0;\"/></ONDARA>" },
        { "demi-surrogat", tete + "<PARAM value=\"&#55296;\"/></ONDARA>" },
        // Parsed in time that grows with the square of its length.
        { "megaoctets d'entites", tete + "<PARAM value=\"" + fois ("&amp;", 250000) + "\"/></ONDARA>" },
    };

    for (const auto& [nom, xml] : refuses)
    {
        SCOPED_TRACE (nom);

        // The view compares the characters of the name; comparing the two char pointers would
        // compare addresses.
        if (std::string_view (nom) != "megaoctets d'entites")
        {
            EXPECT_LT (xml.size(), (size_t) 1 << 20)
                << "over the size limit, the row would not test the walk";
        }

        OndaraProcessor p;
        regler (p, "quantite", 21.0f);
        const auto avant = sauver (p);

        const auto bloc = envelopperOctets (xml);
        p.setStateInformation (bloc.getData(), (int) bloc.getSize());
        EXPECT_EQ (sauver (p), avant);
    }

    // Near neighbours of the refused rows, to show that the walk is not too strict: tags inside a
    // comment do not nest, 1114111 is the last valid code point, leading zeros are allowed, and
    // anything after the root's end is ignored.
    const std::pair<const char*, std::string> lus[] = {
        { "commentaires",
          tete + "<!-- " + fois ("<a>", 100) +
              " -->\n\t"
              "<PARAM id=\"quantite\" value=\"64.0\"/><!----></ONDARA>" },
        { "entites et apostrophes",
          tete + "<PARAM id='quantite' note=\"&lt;&GT;&amp;&quot;&apos;&#233;&#x41;&#1114111;&#0000065;\" "
                 "value = '64.0' /></ONDARA>" },
        { "texte apres la racine", tete + "<PARAM id=\"quantite\" value=\"64.0\"/></ONDARA><?x?>&z;<" },
        { "caracteres hors ASCII",
          tete + "<PARAM id=\"quantite\" note=\"\xC3\xA9\xF0\x9F\x8E\xB5\" value=\"64.0\"/></ONDARA>" },
    };

    for (const auto& [nom, xml] : lus)
    {
        SCOPED_TRACE (nom);
        OndaraProcessor p;
        const auto bloc = envelopperOctets (xml);
        p.setStateInformation (bloc.getData(), (int) bloc.getSize());
        // A new processor holds 100 here, so 64 can only come from the document.
        EXPECT_EQ (valeur (p, "quantite"), 64.0f);
    }
}

} // namespace
