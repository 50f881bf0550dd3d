// The window's layout: strips taken from the top and the bottom of the working
// area, each clamped to what is left, so that no size goes negative however
// small the host makes the window.

#include "../velkora/decor/Fond.h"
#include "Controles.h"
#include "PanneauNom.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Each removeFrom call shortens reste, so the order of the calls is the order on screen, and
// zoneCourbe gets whatever is left. The zones are computed first because this can run before the
// controls exist; placing most of the controls waits until after the null test further down.
void OndaraEditor::resized()
{
    const int largeur = getWidth();
    const int hauteur = getHeight();

    if (panneauNom != nullptr)
        panneauNom->setBounds (0, 0, largeur, hauteur);

    juce::Rectangle<int> reste (16, 16, std::max (largeur - 32, 0), std::max (hauteur - 32, 0));

    zoneTete = reste.removeFromTop (40);
    // The selector is 30 px high in a 40 px header, so it starts 5 px down, at y 21, flush with
    // the header's right edge.
    if (choixMode != nullptr)
        choixMode->setBounds (zoneTete.getRight() - 200, 16 + (zoneTete.getHeight() - 30) / 2, 200, 30);
    reste.removeFromTop (10);

    zonePied = reste.removeFromBottom (15);
    zoneStatut = reste.removeFromBottom (24);

    // 140 px of knob row within the size limits; less only in a window forced
    // smaller than them.
    const int h = reste.getHeight();
    // For h from 360 to 382 the curve stays at 120 px, since the strips and gaps removed next take
    // 122, and the knob row grows from 118 to 140. Above 382 the row stops at 140 and the curve
    // takes the extra height: h = 500 leaves it 238.
    zoneReglages = reste.removeFromBottom (h >= 360 ? std::min (h, 382) - 242 : 118);

    reste.removeFromBottom (6);
    zoneBande = reste.removeFromBottom (44);
    reste.removeFromBottom (8);
    zoneFormes = reste.removeFromBottom (56);
    reste.removeFromBottom (8);

    zoneCourbe = reste;

    // During construction the controls do not all exist yet; the mode selector
    // is made last.
    if (boutonQuantite == nullptr || choixMode == nullptr)
        return;

    choixFormes->setBounds (zoneFormes);
    placerMesFormes();

    {
        const int x = zoneBande.getX();
        const int y = zoneBande.getY();
        const int w = zoneBande.getWidth();
        const int hb = zoneBande.getHeight();
        const int lb = std::min (206, w);
        // The gap gives way before any width can go negative: w = 210 yields 206 for the selector,
        // 4 for the gap and 0 for the frequency zone.
        const int g = std::min (12, w - lb);
        choixBande->setBounds (x, y, lb, std::min (30, hb));
        zoneFrequences->setBounds (x + lb + g, y, w - lb - g, hb);
    }

    {
        const int x = zoneReglages.getX();
        const int y = zoneReglages.getY();
        const int w = zoneReglages.getWidth();
        const int hr = zoneReglages.getHeight();

        // w / 5 is exactly 104 at w = 520, so the knob width does not jump there; it reaches its
        // cap of 140 at w = 700.
        const int k = w >= 520 ? std::min (w / 5, 140) : 104;
        const int kq = std::min (k, w);
        boutonQuantite->setBounds (x, y, kq, hr);
        const int L = x + kq;
        // r is the width still free to the right of the first knob, reduced as columns are placed
        // from the right edge. With w = 700 it goes from 560 to 406 after the detector column,
        // then to 266 after boutonSeuil.
        int r = w - kq;

        // The detector column on the right.
        const int e = std::min (k + 14, r);
        r -= e;
        const int xe = x + w - e + 4;
        const int c = std::max (e - 8, 0);
        // The block is 90 px high: label 16, gap 6, selector 30, gap 8, help 30. In a 140 px row
        // it starts 25 px down; in a row shorter than 90, dy is negative and the block overflows
        // at both ends.
        const int dy = (std::max (hr, 0) - 90) / 2;
        zoneLibelleEcoute = { xe, y + dy, c, 16 };
        choixEcoute->setBounds (xe, y + dy + 22, c, 30);
        zoneAideEcoute = { xe, y + dy + 60, c, 30 };

        const int s = std::min (k, r);
        boutonSeuil->setBounds (L + r - s, y, s, hr);
        r -= s;

        // The speed column between the knobs.
        const int m = r - 20;
        const int o = (std::max (m, 0) - m) / 2;
        const int xm = L + o + 10;
        zoneLibelleVitesse = { xm, y + dy, std::max (m, 0), 16 };
        choixVitesse->setBounds (xm, y + dy + 22, std::max (m, 0), 30);
        // Centred in the column of r - 20 px, hence 116 + 20 = 136: r = 266 leaves 65 px on each
        // side. Its bottom, 62 + 28, ends the 90 px block.
        interrupteurTernaire->setBounds (xm + (r - 136) / 2, y + dy + 62, 116, 28);
    }

    // Must stay last: it reads back the bounds just given to the controls and dereferences them
    // without a null test.
    donnerPanneaux();
}

void OndaraEditor::donnerPanneaux()
{
    std::vector<velkora::decor::Panneau> panneaux;
    panneaux.push_back ({ zoneCourbe.toFloat(), 10.0f });

    const auto fx = (float) zoneFormes.getX();
    const auto fy = (float) zoneFormes.getY();
    for (int i = 0; i < 7; ++i)
    {
        // Uses the same columns and half-pixel inset as Formes::paint, so that each panel matches
        // its tile.
        const auto c = Formes::colonnes (i, choixFormes->getWidth());
        panneaux.push_back ({ { fx + (float) c.getStart() + 0.5f,
                                fy + 0.5f,
                                (float) std::max (c.getLength() - 1, 0),
                                (float) std::max (choixFormes->getHeight() - 1, 0) },
                              8.0f });
    }

    // The band zone's labels sit in its bottom 14 px, outside the panel.
    const auto z = zoneFrequences->getBounds();
    panneaux.push_back ({ { (float) z.getX() + 0.5f,
                            (float) z.getY() + 0.5f,
                            (float) std::max (z.getWidth() - 1, 0),
                            (float) std::max (std::max (z.getHeight() - 14, 0) - 1, 0) },
                          7.0f });

    // Half the height as corner radius gives fully round ends, 15 for a 30 px control.
    for (juce::Component* c : std::initializer_list<juce::Component*>{ choixMode.get(),
                                                                       choixBande.get(),
                                                                       choixVitesse.get(),
                                                                       interrupteurTernaire.get(),
                                                                       choixEcoute.get() })
        panneaux.push_back ({ c->getBounds().toFloat(), (float) c->getHeight() / 2.0f });

    decor->changerPanneaux (std::move (panneaux));
}

// Reads zoneCourbe, so that zone must be set first. On the early return the button keeps its last
// position and visibility.
void OndaraEditor::placerMesFormes()
{
    if (boutonMesFormes == nullptr || zoneCourbe.getWidth() <= 0 || zoneCourbe.getHeight() <= 0)
        return;

    // The 116 px button leaves 14 px free on its right, or 70 in sidechain mode.
    const int s = modeSidechain() ? 56 : 0;
    boutonMesFormes->setBounds (zoneCourbe.getRight() - 130 - s, zoneCourbe.getY() + 7, 116, 24);
    boutonMesFormes->setVisible (persoChoisi());
}
