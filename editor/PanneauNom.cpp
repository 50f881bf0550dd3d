#include "PanneauNom.h"

OndaraEditor::PanneauNom::PanneauNom() = default;

OndaraEditor::PanneauNom::~PanneauNom() = default;

void OndaraEditor::PanneauNom::theme()
{
    repaint();
}
