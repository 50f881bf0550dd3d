// The "Mes formes" menu: save the current user shape under a name, load a saved
// one, restart from a preset's points, throw a saved one away.

#include "../engine/PluginProcessor.h"
#include "../engine/Utf8.h"
#include "../shapes/Bibliotheque.h"
#include "../velkora/corbeille/Corbeille.h"
#include "Controles.h"
#include "PanneauNom.h"
#include "PluginEditor.h"

#include <algorithm>

using ondara::utf8;

namespace
{

// Menu identifiers. Load items always carry 100 to 199, so that a load can never
// be taken for a preset (200 to 205) or a trash item (300 and above).
constexpr int ID_ENREGISTRER = 1;
constexpr int ID_AUTRES = 2;
constexpr int ID_CHARGER = 100;
constexpr int ID_PRESET = 200;
constexpr int ID_CORBEILLE = 300;

// More than 100 saved shapes: a menu lists the shapes from `debut` on, 100 when
// they are the last ones, else 99 and "Autres formes…" (its own identifier 2),
// which opens the same menu again from the next shape. Load item 100 + j of a
// menu is shape debut + j of the list captured when the first menu opened, so
// every identifier stays in 100 to 199 and every shape is reachable. The trash
// sub-menu lists every shape (300 + i, i its place in the whole list).
constexpr int PAR_MENU = 100;

} // namespace

juce::File OndaraEditor::dossierFormes()
{
    return ondara::dossierFormes();
}

juce::PopupMenu OndaraEditor::menuMesFormes (const juce::Array<juce::File>& liste, int debut)
{
    debut = juce::jlimit (0, std::max (0, liste.size() - 1), debut);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Mes formes");
    menu.addItem (ID_ENREGISTRER, utf8 ("Enregistrer cette forme…"));

    if (! liste.isEmpty())
    {
        menu.addSeparator();

        const int reste = liste.size() - debut;
        const int montres = reste <= PAR_MENU ? reste : PAR_MENU - 1;

        for (int j = 0; j < montres; ++j)
            menu.addItem (ID_CHARGER + j, ondara::nomForme (liste.getReference (debut + j)));

        if (montres < reste)
            menu.addItem (ID_AUTRES, utf8 ("Autres formes…"));
    }

    menu.addSeparator();

    juce::PopupMenu presets;
    for (int t = 0; t < 6; ++t)
        presets.addItem (ID_PRESET + t, ondara::NOMS_FORMES[t]);
    menu.addSubMenu ("Repartir d'une forme toute faite", presets);

    if (! liste.isEmpty())
    {
        juce::PopupMenu corbeille;
        for (int i = 0; i < liste.size(); ++i)
            corbeille.addItem (ID_CORBEILLE + i, ondara::nomForme (liste.getReference (i)));
        menu.addSubMenu (utf8 ("Mettre une forme à la corbeille"), corbeille);
    }

    return menu;
}

void OndaraEditor::ouvrirMesFormes()
{
    montrerMesFormes (ondara::listerFormes (dossierFormes()), 0);
}

void OndaraEditor::montrerMesFormes (juce::Array<juce::File> liste, int debut)
{
    menuMesFormes (liste, debut)
        .showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (boutonMesFormes.get()).withParentComponent (this),
            reponseMesFormes (std::move (liste), debut));
}

std::function<void (int)> OndaraEditor::reponseMesFormes (juce::Array<juce::File> liste, int debut)
{
    // The editor may be closed while its menu is open: the answer then does nothing.
    return
        [soi = juce::Component::SafePointer<OndaraEditor> (this), liste = std::move (liste), debut] (int id)
    {
        if (soi != nullptr && id != 0)
            soi->choisirDansMesFormes (id, liste, debut);
    };
}

void OndaraEditor::choisirDansMesFormes (int id, const juce::Array<juce::File>& liste, int debut)
{
    if (id == ID_ENREGISTRER)
    {
        enregistrerForme();
    }
    else if (id == ID_AUTRES)
    {
        montrerMesFormes (liste, debut + PAR_MENU - 1);
    }
    else if (id >= ID_CHARGER && id < ID_PRESET)
    {
        // Past the end of the list: a file with no path, which reads as nothing.
        ondara::FormePerso lue;
        if (ondara::lireFichierForme (liste[debut + id - ID_CHARGER], lue))
            installerForme (lue);
    }
    else if (id >= ID_PRESET && id < ID_CORBEILLE)
    {
        installerForme (ondara::FormePerso::depuisForme (id - ID_PRESET));
    }
    else if (id >= ID_CORBEILLE)
    {
        // Outcome ignored; the next menu lists the folder afresh.
        velkora::corbeille::mettreALaCorbeille (liste[id - ID_CORBEILLE]);
    }
}

void OndaraEditor::installerForme (const ondara::FormePerso& forme)
{
    formeEnCours = forme;
    processeur.changerFormePerso (formeEnCours, true);

    if (choixFormes != nullptr)
        choixFormes->repaint();
    repaint (zoneCourbe);
}

void OndaraEditor::enregistrerForme()
{
    panneauNom->surNom = [soi = juce::Component::SafePointer<OndaraEditor> (this)] (juce::String nom)
    {
        // The shape saved is the one current when the name is validated; outcome ignored.
        if (soi != nullptr)
            ondara::enregistrerFichierForme (dossierFormes(), nom, soi->processeur.lireFormePerso());
    };

    panneauNom->saisie.setText (ondara::nomLibre (dossierFormes()), false);
    panneauNom->setVisible (true);
    panneauNom->toFront (false);
    panneauNom->saisie.grabKeyboardFocus();
    panneauNom->saisie.selectAll();
}
