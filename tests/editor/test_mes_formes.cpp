// "Mes formes" in a real editor: the menu built from real files, each choice by
// its identifier, the naming panel with real keys and clicks, and the pill.

#include "editor/PanneauNom.h"
#include "shapes/Bibliotheque.h"
#include "tests/commun/MaisonEssai.h"
#include "tests/editor/OutilsEditeur.h"
#include "velkora/corbeille/Corbeille.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace essai;
using ondara::FormePerso;

namespace
{

// What the host hears of the user shape: "the project changed" notifications.
struct Hote : juce::AudioProcessorListener
{
    // Pure virtual in JUCE, so it must exist. Parameter moves arrive here and are left out of the
    // count.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        // One call can report several kinds of change; those that do not touch the non-parameter
        // state, such as a new latency, are not counted.
        changements += d.nonParameterStateChanged ? 1 : 0;
    }

    // Runs from the fixture's construction; tests that measure a single action set it back to 0
    // just before.
    int changements = 0;
};

// A menu written out one line per item, sub-menus indented under theirs.
void decrire (const juce::PopupMenu& menu, std::vector<std::string>& lignes, const std::string& retrait = "")
{
    // The iterator stays on one level, so sub-menus are reached by recursion. The first character
    // of a line tells its kind: a digit for an item, "#", "-" or ">" for the rest, a space for
    // anything inside a sub-menu. The paging test sorts lines by it.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lignes.push_back (retrait + "---");
        else if (item.isSectionHeader)
            lignes.push_back (retrait + "# " + item.text.toStdString());
        else if (item.subMenu != nullptr)
        {
            lignes.push_back (retrait + "> " + item.text.toStdString());
            decrire (*item.subMenu, lignes, retrait + "  ");
        }
        else
            lignes.push_back (retrait + std::to_string (item.itemID) + " " + item.text.toStdString() +
                              (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }
}

std::vector<std::string> decrire (const juce::PopupMenu& menu)
{
    std::vector<std::string> lignes;
    decrire (menu, lignes);
    return lignes;
}

// Identifier 200 + k stands for FormePerso::depuisForme (k): 200 is shape 0 and 205 shape 5. The
// two leading spaces are the sub-menu indent added by decrire.
const std::vector<std::string> PRESETS = { "  200 Classique", "  201 Court", "  202 Long",
                                           "  203 Doux",      "  204 Rampe", "  205 Porte" };

// Keeps the order of the pieces, so PRESETS can be slipped between lines written out by hand.
std::vector<std::string> joindre (std::vector<std::vector<std::string>> morceaux)
{
    std::vector<std::string> r;
    for (auto& m : morceaux)
        r.insert (r.end(), m.begin(), m.end());
    return r;
}

// A two-point shape told apart by its first level.
FormePerso formeNumero (int k)
{
    // The text form counts in ten-thousandths, so steps of a thousandth stay distinct in a file: k
    // = 7 gives level 0.007, written as 70.
    FormePerso f;
    f.points = { { 0.0f, (float) k / 1000.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } };
    return f;
}

// Pop-up menus place themselves on a screen: without a display (the tests run
// headless) a screen is lent to the desktop while the fixture lives.
struct EcranPrete
{
    EcranPrete()
    {
        // JUCE hands the display list out as const, hence the cast. A list that already has a
        // screen is left as it is.
        auto& ecrans = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        if (! ecrans.displays.isEmpty())
            return;

        juce::Displays::Display d{};
        d.isMain = true;
        d.totalArea = d.userArea = { 0, 0, 1920, 1080 };
        d.scale = 1.0;
        d.dpi = 96.0;
        ecrans.displays.add (d);
        prete = true;
    }

    ~EcranPrete()
    {
        // The list was empty when the screen was lent, so clearing it brings back the state found.
        // Without the flag a real display would be wiped.
        if (prete)
            const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays.clear();
    }

    bool prete = false;
};

struct MesFormes : ::testing::Test
{
    MesFormes()
    {
        ondara::paletteActuelle = &ondara::CLAIR;
        // Shape 6 is "Perso", the one with which the pill is visible. It is set before the
        // listener is added, so this step cannot reach the count.
        regler (parametre (p, "forme"), 6.0f);
        p.addListener (&hote);
        editeur = std::make_unique<OndaraEditor> (p);
    }

    ~MesFormes() override
    {
        // The editor refers to the processor and goes first; the listener is then removed while
        // both it and the processor still exist.
        editeur.reset();
        p.removeListener (&hote);
    }

    juce::File ecrire (const juce::String& nom, const std::string& contenu)
    {
        dossier.createDirectory();
        const auto f = ondara::fichierForme (dossier, nom);
        // The null line ending makes JUCE write the text as given, so a "\r\n" in the content
        // reaches the file unchanged, and no header bytes are added.
        f.replaceWithText (juce::String (contenu), false, false, nullptr);
        return f;
    }

    // Reads the folder again at each call. A menu identifier is a position in one such list, so a
    // test that deletes files has to keep the list it started from.
    juce::Array<juce::File> liste() const { return ondara::listerFormes (OndaraEditor::dossierFormes()); }

    // The menu's own window, a child of the editor while it is open.
    juce::Component* fenetreMenu() const
    {
        // JUCE names its menu windows "menu"; the always-on-top test keeps an ordinary child of
        // that name from being taken for one.
        for (auto* c : editeur->getChildren())
            if (c->getName() == "menu" && c->isAlwaysOnTop())
                return c;
        return nullptr;
    }

    void taper (const juce::String& texte)
    {
        // Keys go straight to the text field, so no keyboard focus is needed. As with real typing,
        // the first character replaces whatever is highlighted.
        for (auto c : texte)
            editeur->panneauNom->saisie.keyPressed (juce::KeyPress (c, {}, c));
    }

    void entree()
    {
        editeur->panneauNom->saisie.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // JUCE's text field announces Return through a posted message; until messages are handled,
        // the panel has not reacted.
        traiterMessages();
    }

    // Declaration order matters: the screen is lent before the editor is built, dossier is
    // computed from maison, and hote exists before it is registered. Destruction runs the other
    // way.
    EcranPrete ecran;
    MaisonEssai maison;
    const juce::File dossier = maison.bibliotheque();
    OndaraProcessor p;
    Hote hote;
    std::unique_ptr<OndaraEditor> editeur;
};

} // namespace

TEST_F (MesFormes, LeDossierDeLEditeurEstCeluiDeLaBibliotheque)
{
    // The other tests rest on this: they write into dossier and read back through the editor's own
    // folder.
    EXPECT_EQ (OndaraEditor::dossierFormes(), dossier);
}

TEST_F (MesFormes, LeMenuSeConstruitDepuisLesFichiers)
{
    // With no shape to offer, both the load lines and the trash sub-menu are absent, not shown
    // empty.
    const std::vector<std::string> sansForme = joindre (
        { { "# Mes formes", "1 Enregistrer cette forme…", "---", "> Repartir d'une forme toute faite" },
          PRESETS });

    EXPECT_EQ (decrire (OndaraEditor::menuMesFormes (liste(), 0)), sansForme) << "no folder";
    dossier.createDirectory();
    EXPECT_EQ (decrire (OndaraEditor::menuMesFormes (liste(), 0)), sansForme) << "empty folder";

    // Case and numbers are mixed on purpose: the order must ignore case and compare numbers by
    // value, so "ma forme 10" comes last, where plain text order would put 10 before 2.
    for (const char* nom : { "ma forme 10", "Ma forme 2", "Ma forme 1" })
        ecrire (nom, FormePerso::depuisForme (4).versTexte());
    // A shape inside a sub-folder and a file of another type: neither may appear in the menu.
    dossier.getChildFile ("Rangees").createDirectory();
    ecrire ("Rangees/Cachee", FormePerso::depuisForme (4).versTexte());
    dossier.getChildFile ("notes.txt").replaceWithText ("rien");

    // Position i gives both identifiers, 100 + i to load and 300 + i to throw away: "Ma forme 2"
    // is 101 and 301.
    EXPECT_EQ (decrire (OndaraEditor::menuMesFormes (liste(), 0)),
               joindre ({ { "# Mes formes",
                            "1 Enregistrer cette forme…",
                            "---",
                            "100 Ma forme 1",
                            "101 Ma forme 2",
                            "102 ma forme 10",
                            "---",
                            "> Repartir d'une forme toute faite" },
                          PRESETS,
                          { "> Mettre une forme à la corbeille",
                            "  300 Ma forme 1",
                            "  301 Ma forme 2",
                            "  302 ma forme 10" } }));
}

TEST_F (MesFormes, CentCinquanteFormesSontToutesAtteignables)
{
    for (int k = 0; k < 150; ++k)
        ecrire ("Forme " + juce::String (k), formeNumero (k).versTexte());
    const auto captee = liste();
    ASSERT_EQ (captee.size(), 150);

    // First menu: 99 shapes and "Autres formes…"; the next one the 51 others.
    const auto premier = decrire (OndaraEditor::menuMesFormes (captee, 0));
    // The second argument is the position of the first shape to offer: 0 to 98 are on the first
    // menu, 99 to 149 on this one.
    const auto second = decrire (OndaraEditor::menuMesFormes (captee, 99));

    struct Page
    {
        const std::vector<std::string>* lignes;
        int debut;
        int montres;
        bool autres;
    };
    for (const auto& page : { Page{ &premier, 0, 99, true }, Page{ &second, 99, 51, false } })
    {
        SCOPED_TRACE ("menu from " + std::to_string (page.debut));
        const auto& l = *page.lignes;
        std::vector<std::string> chargements;
        std::vector<std::string> corbeille;
        bool dansCorbeille = false;
        for (const auto& ligne : l)
        {
            // Each unindented line sets the flag anew, so it is true just under the trash heading
            // and the indented presets are not collected.
            if (ligne[0] != ' ')
                dansCorbeille = ligne == "> Mettre une forme à la corbeille";
            else if (dansCorbeille)
                corbeille.push_back (ligne);
            // Leaves the unindented lines that start with an identifier: saving, the shapes and,
            // if present, "Autres formes…".
            if (ligne[0] != ' ' && ligne[0] != '#' && ligne[0] != '-' && ligne[0] != '>')
                chargements.push_back (ligne);
        }
        ASSERT_EQ (corbeille.size(), 150u) << "every shape can be thrown away from every menu";
        // Trash identifiers count from the start of the whole list on both menus, up to 300 + 149
        // = 449, whereas load identifiers count from the menu's first shape.
        for (int i = 0; i < 150; ++i)
            EXPECT_EQ (corbeille[(size_t) i],
                       "  " + std::to_string (300 + i) + " " + ondara::nomForme (captee[i]).toStdString());
        ASSERT_EQ (chargements.front(), "1 Enregistrer cette forme…");
        chargements.erase (chargements.begin());
        // Checks both directions: the entry must be on the first menu and must not be on the last.
        // It is then removed so that shapes alone are counted.
        EXPECT_EQ (chargements.back() == "2 Autres formes…", page.autres);
        if (page.autres)
            chargements.pop_back();
        ASSERT_EQ ((int) chargements.size(), page.montres);
        // On the second menu, 100 is captee[99] and 150 is captee[149].
        for (int j = 0; j < page.montres; ++j)
            EXPECT_EQ (chargements[(size_t) j],
                       std::to_string (100 + j) + " " +
                           ondara::nomForme (captee[page.debut + j]).toStdString());
    }

    // Each shape loads through its own menu and identifier, within 100..199.
    for (int i = 0; i < 150; ++i)
    {
        // Shape 98 is 198 on the first menu, shape 99 is 100 on the second. An identifier of 200
        // would already mean the preset "Classique".
        const int debut = i < 99 ? 0 : 99;
        const int id = 100 + i - debut;
        ASSERT_LE (id, 199);
        editeur->choisirDansMesFormes (id, captee, debut);

        FormePerso attendue;
        // The expected shape is read from the file itself, so the check does not depend on how the
        // list is sorted.
        ASSERT_TRUE (ondara::lireFichierForme (captee[i], attendue));
        EXPECT_EQ (p.lireFormePerso(), attendue) << captee[i].getFileName();
    }
    // One notification per load. The counter was never reset, so building the editor must not have
    // sent one either.
    EXPECT_EQ (hote.changements, 150);

    // "Autres formes…" opens the next menu, from the same captured list.
    editeur->choisirDansMesFormes (2, captee, 0);
    EXPECT_NE (fenetreMenu(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    traiterMessages();

    // And each one goes to the trash through its own identifier.
    for (int i = 0; i < 150; ++i)
        editeur->choisirDansMesFormes (300 + i, captee, 0);
    EXPECT_TRUE (liste().isEmpty());
    EXPECT_EQ (velkora::corbeille::dossierCorbeille().getChildFile ("files").getNumberOfChildFiles (
                   juce::File::findFiles),
               150);
}

TEST_F (MesFormes, UnChoixDeChargementNInstalleQueLesFormesLisibles)
{
    // A line break at the end of the file must not make the shape unreadable.
    const auto bonne = ecrire ("Bonne", FormePerso::depuisForme (3).versTexte() + "\r\n");
    // The doubled semicolon leaves an empty point between two valid ones, which must reject the
    // whole file.
    const auto malformee = ecrire ("Malformee", "0 0 0;;10000 10000 0");
    const auto vide = ecrire ("Vide", "");
    const auto effacee = ecrire ("Effacee", FormePerso::depuisForme (4).versTexte());
    const auto captee = liste(); // Bonne, Effacee, Malformee, Vide
    ASSERT_EQ (captee.size(), 4);
    // captee still holds the entry, so identifier 101 now leads to a file that is gone.
    effacee.deleteFile(); // after the menu opened

    struct Cas
    {
        const char* quoi;
        int id;
        bool installe;
        FormePerso attendue;
    };
    // Four files take 100 to 103, so 104 is the first position past the end. 0 is what JUCE passes
    // when a menu is closed without a choice.
    const Cas cas[] = {
        { "menu dismissed", 0, false, {} },
        { "deleted after the menu opened", 101, false, {} },
        { "malformed", 102, false, {} },
        { "empty", 103, false, {} },
        { "beyond the list", 104, false, {} },
        { "last load identifier", 199, false, {} },
        { "good file", 100, true, FormePerso::depuisForme (3) },
        { "Porte", 205, true, FormePerso::depuisForme (5) },
        { "Classique", 200, true, FormePerso::depuisForme (0) },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        p.changerFormePerso (formeNumero (7), false);
        // The editor keeps its own copy of the shape; it starts equal to the processor's so that a
        // refused choice can be seen to leave both alone.
        editeur->formeEnCours = formeNumero (7);
        hote.changements = 0;

        // Calls the function the menu would call on closing, with the identifier as its argument.
        editeur->reponseMesFormes (captee, 0) (c.id);

        const auto attendue = c.installe ? c.attendue : formeNumero (7);
        EXPECT_EQ (p.lireFormePerso(), attendue);
        EXPECT_EQ (editeur->formeEnCours, attendue);
        EXPECT_EQ (hote.changements, c.installe ? 1 : 0);
        // The saved state must agree with the shape in use, whether or not the choice was
        // accepted.
        EXPECT_EQ (p.arbre.state.getProperty ("formePerso").toString().toStdString(), attendue.versTexte());
    }

    // Fixes the text form: three numbers per point, with 10000 for 1. "Porte" has two points at
    // position 5000, a vertical jump from 0 to full level at mid-course.
    EXPECT_EQ (FormePerso::depuisForme (5).versTexte(), "0 0 0;5000 0 0;5000 10000 0;10000 10000 0");
    EXPECT_TRUE (bonne.existsAsFile() && malformee.existsAsFile() && vide.existsAsFile());
}

TEST_F (MesFormes, LaCorbeilleEmporteLeFichierEtRienDAutre)
{
    ecrire ("Basse", FormePerso::depuisForme (2).versTexte());
    ecrire ("Kick", FormePerso::depuisForme (4).versTexte());
    p.changerFormePerso (formeNumero (7), false);
    hote.changements = 0;

    editeur->choisirDansMesFormes (300, liste(), 0); // Basse
    EXPECT_EQ (ondara::nomForme (liste()[0]), "Kick");
    EXPECT_EQ (liste().size(), 1);
    EXPECT_EQ (p.lireFormePerso(), formeNumero (7));
    EXPECT_EQ (hote.changements, 0);

    // The same name saved again and thrown away again: two entries in the trash.
    ecrire ("Basse", FormePerso::depuisForme (5).versTexte());
    // The list is Basse, Kick again, so 300 is once more Basse. Its first copy is still in the
    // trash, so this one must take another name there.
    editeur->choisirDansMesFormes (300, liste(), 0);

    const auto corbeille = velkora::corbeille::dossierCorbeille();
    for (const char* nom : { "Basse.ondaraforme", "Basse (2).ondaraforme" })
    {
        SCOPED_TRACE (nom);
        EXPECT_TRUE (corbeille.getChildFile ("files").getChildFile (nom).existsAsFile());
        // The trash keeps a description beside each file, named after the file's name in the
        // trash. Its Path line keeps the original place, so both descriptions give the same path,
        // without the "(2)".
        const auto info = corbeille.getChildFile ("info").getChildFile (juce::String (nom) + ".trashinfo");
        const auto texte = info.loadFileAsString();
        EXPECT_TRUE (
            texte.startsWith ("[Trash Info]\nPath=" + dossier.getFullPathName() + "/Basse.ondaraforme\n"))
            << texte;
        EXPECT_TRUE (
            texte.contains ("\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT")));
    }
    // The second entry holds the second version of the shape: neither copy has overwritten the
    // other.
    EXPECT_EQ (corbeille.getChildFile ("files").getChildFile ("Basse (2).ondaraforme").loadFileAsString(),
               juce::String (FormePerso::depuisForme (5).versTexte()));

    // Beyond the list, and a file already gone: nothing happens.
    editeur->choisirDansMesFormes (305, liste(), 0);
    const auto captee = liste();
    captee[0].deleteFile();
    editeur->choisirDansMesFormes (300, captee, 0);
    EXPECT_EQ (corbeille.getChildFile ("files").getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (MesFormes, UneReponseApresLaFermetureDeLEditeurNeFaitRien)
{
    const auto fichier = ecrire ("Basse", FormePerso::depuisForme (2).versTexte());
    // With false, the host is told nothing: the count is expected to be 0 at the end and is not
    // reset here.
    p.changerFormePerso (formeNumero (7), false);

    std::vector<std::function<void (int)>> reponses;
    // One answer for each kind of action, taken while the editor is alive: save, load, preset and
    // trash, matching the four identifiers below.
    for (int i = 0; i < 4; ++i)
        reponses.push_back (editeur->reponseMesFormes (liste(), 0));

    // The real menu, shown and then orphaned by the editor's closing.
    editeur->ouvrirMesFormes();
    EXPECT_NE (fenetreMenu(), nullptr);
    editeur.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // Whatever the closing menu has posted is delivered here, after the editor is gone.
    traiterMessages();

    const int ids[] = { 1, 100, 205, 300 };
    for (size_t i = 0; i < reponses.size(); ++i)
        reponses[i](ids[i]);

    // The processor and the file outlive the editor, so an answer that still acted would leave its
    // mark on one of them.
    EXPECT_EQ (p.lireFormePerso(), formeNumero (7));
    EXPECT_EQ (hote.changements, 0);
    EXPECT_TRUE (fichier.existsAsFile());
}

TEST_F (MesFormes, LaPiluleOuvreLeMenuContreElle)
{
    editeur->boutonMesFormes->mouseUp (souris (*editeur->boutonMesFormes, 20.0f, 12.0f));
    auto* menu = fenetreMenu();
    ASSERT_NE (menu, nullptr);
    // Just under the pill, inside the editor.
    EXPECT_GE (menu->getY(), editeur->boutonMesFormes->getBottom() - 1);
    EXPECT_TRUE (editeur->getLocalBounds().contains (menu->getBounds().getTopLeft()));
    juce::PopupMenu::dismissAllActiveMenus();
    traiterMessages();
    EXPECT_EQ (fenetreMenu(), nullptr);
}

TEST_F (MesFormes, EnregistrerProposeUnNomLibreEtEcritLaFormeDuMomentDeLaValidation)
{
    ecrire ("Ma forme 1", FormePerso::depuisForme (1).versTexte());
    ecrire ("Ma forme 3", FormePerso::depuisForme (1).versTexte());

    editeur->choisirDansMesFormes (1, liste(), 0);
    auto& panneau = *editeur->panneauNom;
    ASSERT_TRUE (panneau.isVisible());
    // 1 and 3 are taken: the name proposed fills the gap with 2 instead of going on to 4.
    EXPECT_EQ (panneau.saisie.getText(), "Ma forme 2");
    EXPECT_EQ (panneau.saisie.getHighlightedText(), "Ma forme 2") << "typing replaces the default name";
    const auto& enfants = editeur->getChildren();
    for (auto* c : enfants)
    {
        // JUCE orders children from back to front, so a smaller index means behind. Always-on-top
        // children are kept in front of the others and are left out.
        if (c != &panneau && ! c->isAlwaysOnTop())
        {
            EXPECT_LT (enfants.indexOf (c), enfants.indexOf (&panneau))
                << "in front of the window's controls";
        }
    }

    // The shape changes while the panel is open: the one saved is the later one.
    p.changerFormePerso (FormePerso::depuisForme (3), false);
    // Outer spaces are trimmed and the slash is dropped, while the spaces on either side of it
    // stay: hence the two spaces in "Basse  kick".
    taper ("  Basse / kick  ");
    entree();

    EXPECT_FALSE (panneau.isVisible());
    const auto fichier = dossier.getChildFile ("Basse  kick.ondaraforme");
    juce::MemoryBlock octets;
    // Read as raw bytes, so an added line break or header would make the comparison fail.
    ASSERT_TRUE (fichier.loadFileAsData (octets));
    EXPECT_EQ (octets.toString().toStdString(), FormePerso::depuisForme (3).versTexte());

    // "Enregistrer" with an empty name: "Ma forme".
    editeur->enregistrerForme();
    // The proposed name is wiped, which leads to the fallback "Ma forme", with no number.
    panneau.saisie.setText ("", false);
    clic (panneau.boutonEnregistrer, 20.0f, 17.0f);
    EXPECT_TRUE (dossier.getChildFile ("Ma forme.ondaraforme").existsAsFile());
}

TEST_F (MesFormes, AnnulerNEnregistreRien)
{
    struct Cas
    {
        const char* quoi;
        std::function<void (OndaraEditor&)> geste;
    };
    const Cas cas[] = {
        { "Escape",
          [] (OndaraEditor& e)
          {
              e.panneauNom->saisie.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
              traiterMessages();
          } },
        { "Annuler", [] (OndaraEditor& e) { clic (e.panneauNom->boutonAnnuler, 50.0f, 17.0f); } },
        { "click outside the card", [] (OndaraEditor& e) { clic (*e.panneauNom, 30.0f, 40.0f); } },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        editeur->enregistrerForme();
        ASSERT_TRUE (editeur->panneauNom->isVisible());
        c.geste (*editeur);
        EXPECT_FALSE (editeur->panneauNom->isVisible());
        // Cancelling must not even create the library folder, which does not exist when the test
        // starts.
        EXPECT_FALSE (dossier.exists());
    }
}

TEST_F (MesFormes, UnDossierInutilisableLaisseLEditeurEtLaFormeIntacts)
{
    const auto forme = FormePerso::depuisForme (3);
    p.changerFormePerso (forme, false);

    struct Cas
    {
        const char* quoi;
        std::function<void()> preparer;
    };
    const Cas cas[] = {
        { "read-only library", [this] { dossier.createDirectory(); } },
        { "library path taken by a file",
          [this]
          {
              // The first case left a folder at this path; it has to go before a file can take its
              // name, and the parent must exist to hold that file.
              dossier.deleteRecursively();
              dossier.getParentDirectory().createDirectory();
              dossier.replaceWithText ("pas un dossier");
          } },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.quoi);
        c.preparer();
        // Set up after preparer(), which needs to write. Both guards last until the end of the
        // round, so the next preparation runs without them. 0555 grants reading and traversal but
        // no writing.
        const SansPassePartout sansDroits;
        const Droits lectureSeule (dossier, 0555);

        editeur->ouvrirMesFormes();
        juce::PopupMenu::dismissAllActiveMenus();
        traiterMessages();

        editeur->enregistrerForme();
        taper ("Basse");
        entree();
        // The panel closes even though nothing could be saved.
        EXPECT_FALSE (editeur->panneauNom->isVisible());
        EXPECT_TRUE (ondara::listerFormes (dossier).isEmpty());
        EXPECT_EQ (p.lireFormePerso(), forme);
    }
}

TEST_F (MesFormes, LaPiluleSeDecaleEnSidechainEtNApparaitQuAvecPerso)
{
    auto& pilule = *editeur->boutonMesFormes;
    regler (parametre (p, "mode"), 0.0f);
    ASSERT_TRUE (pilule.isVisible());
    const auto tempo = pilule.getBounds();
    // The pill starts at x = 574 and ends at 690, 14 px short of the right edge of the 688 px wide
    // tiles, which is at 704.
    EXPECT_EQ (tempo, juce::Rectangle<int> (16 + 688 - 130, 66 + 7, 116, 24));

    regler (parametre (p, "mode"), 1.0f);
    // 56 px to the left in sidechain mode: x goes from 574 to 518, with size and height on the
    // page unchanged.
    EXPECT_EQ (pilule.getBounds(), tempo.translated (-56, 0));

    for (int forme = 0; forme < 6; ++forme)
    {
        regler (parametre (p, "forme"), (float) forme);
        EXPECT_FALSE (pilule.isVisible()) << forme;
    }
    regler (parametre (p, "forme"), 6.0f);
    EXPECT_TRUE (pilule.isVisible());
    // Hiding and showing the pill must not send it back to its tempo place, since the mode is
    // still sidechain.
    EXPECT_EQ (pilule.getBounds(), tempo.translated (-56, 0));
}

TEST_F (MesFormes, ImageDuPanneauOuvert)
{
    editeur->enregistrerForme();
    const auto image = peindre (*editeur);
    EXPECT_TRUE (ecrirePng (image, "panneau-nom"));

    // The veil covers the window; the card is the palette's surface.
    const auto& palette = ondara::CLAIR;
    const auto carte = editeur->panneauNom->carte;
    // Centred in the 720 x 610 window: 140 + 440 + 140 across, 207 + 196 + 207 down.
    EXPECT_EQ (carte, juce::Rectangle<int> (140, 207, 440, 196));
    // The strip sampled is 412 x 10 px, 14 px inside the card's top edge; of its 4120 pixels, more
    // than 400 must have the surface colour, so text may cover part of it.
    EXPECT_GT (compter (image, palette.surface, 6, carte.reduced (14).withHeight (10)), 400);
}
