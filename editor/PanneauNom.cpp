/*
 * Asks for a name on a card laid over a veil and reports it through surNom. Return and the save
 * button both go through valider(); Escape, the cancel button and a click on the veil hide the
 * panel without calling surNom. resized() computes the rectangles that paint() draws and mouseUp()
 * tests. paletteActuelle must be set before a panel is constructed, since the constructor calls
 * theme().
 */
#include "PanneauNom.h"

#include "Palette.h"

#include <algorithm>

OndaraEditor::PanneauNom::PanneauNom()
{
    saisie.setMultiLine (false);
    saisie.setFont (ondara::police (15.0f, false));
    saisie.setIndents (10, 7);
    saisie.onReturnKey = [this] { valider(); };
    saisie.onEscapeKey = [this] { setVisible (false); };

    boutonEnregistrer.accent = true;
    boutonEnregistrer.surClic = [this] { valider(); };
    boutonAnnuler.surClic = [this] { setVisible (false); };

    addAndMakeVisible (saisie);
    addAndMakeVisible (boutonEnregistrer);
    addAndMakeVisible (boutonAnnuler);

    theme();
}

OndaraEditor::PanneauNom::~PanneauNom() = default;

void OndaraEditor::PanneauNom::valider()
{
    // The text is read and the panel hidden before surNom runs, so the callback finds it already
    // closed. A blank field is passed on as an empty string.
    const auto nom = saisie.getText().trim();
    setVisible (false);

    if (surNom)
        surNom (nom);
}

void OndaraEditor::PanneauNom::theme()
{
    const auto& palette = *ondara::paletteActuelle;

    saisie.setColour (juce::TextEditor::backgroundColourId, palette.fond);
    saisie.setColour (juce::TextEditor::textColourId, palette.texte);
    saisie.setColour (juce::TextEditor::outlineColourId, palette.contour);
    saisie.setColour (juce::TextEditor::focusedOutlineColourId, palette.violet);
    saisie.setColour (juce::TextEditor::highlightColourId, palette.violet.withAlpha ((juce::uint8) 0x59));
    saisie.setColour (juce::CaretComponent::caretColourId, palette.texte);
    // setColour leaves text already in the field in its old colour, so that text is recoloured
    // separately.
    saisie.applyColourToAllText (palette.texte);
    repaint();
}

void OndaraEditor::PanneauNom::resized()
{
    const int largeur = getWidth();
    const int hauteur = getHeight();

    // At a width of 720, cw is 440, carte starts at x = 140 and d, the width inside the 24 px
    // margins, is 392.
    const int cw = std::min (largeur, 472) - 32;
    carte = { (largeur - cw) / 2, (hauteur - 196) / 2, cw, 196 };

    const int d = std::max (0, cw - 48);
    const int cx = carte.getX();
    const int cy = carte.getY();

    zoneTitre = { cx + 24, cy + 20, d, 58 };
    saisie.setBounds (cx + 24, cy + 78, d, 36);

    const int w1 = std::min (d, 130);
    boutonEnregistrer.setBounds (cx + 24 + d - w1, cy + 130, w1, 34);

    // The gap between the buttons shrinks before any width can go negative: 392 - 130 - 10 gives
    // d2 = 252, and d = 0 gives 0.
    const int d2 = d - w1 - std::min (d - w1, 10);
    const int w2 = std::min (d2, 100);
    boutonAnnuler.setBounds (cx + 24 + d2 - w2, cy + 130, w2, 34);
}

void OndaraEditor::PanneauNom::paint (juce::Graphics& g)
{
    const auto& palette = *ondara::paletteActuelle;

    g.fillAll (palette.fond.withAlpha ((juce::uint8) 0xD1));

    const auto c = carte.toFloat();
    g.setColour (palette.surface);
    g.fillRoundedRectangle (c, 12.0f);
    g.setColour (palette.contour);
    g.drawRoundedRectangle (c.reduced (0.5f), 12.0f, 1.0f);

    auto titre = zoneTitre;
    const auto ligneTitre = titre.removeFromTop (std::min (58, 26));

    g.setColour (palette.texte);
    g.setFont (ondara::police (17.0f, true));
    g.drawText ("Enregistrer cette forme", ligneTitre, juce::Justification::centredLeft, true);

    g.setColour (palette.texteDiscret);
    g.setFont (ondara::police (12.5f, false));
    g.drawFittedText (juce::String::fromUTF8 ("Donne-lui un nom : tu la retrouveras dans « Mes formes », "
                                              "dans tous tes projets."),
                      titre,
                      juce::Justification::topLeft,
                      2);
}

void OndaraEditor::PanneauNom::mouseUp (const juce::MouseEvent& e)
{
    if (! carte.contains (e.getPosition()))
        setVisible (false);
}
