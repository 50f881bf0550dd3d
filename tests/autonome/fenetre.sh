#!/usr/bin/env bash
# The Standalone application driven as a user would, under a virtual display:
# its window opens at the editor's size, a screenshot is taken, its audio
# settings open under their French title and close, and a click on the title
# bar's close button quits it cleanly, saving the plug-in's state.
#   fenetre.sh ONDARA DOSSIER_IMAGES
set -euo pipefail
ondara=$1
images=$2
mkdir -p "$images"

if [ -z "${DANS_XVFB:-}" ]; then
    DANS_XVFB=1 exec xvfb-run -a -s "-screen 0 1400x1000x24" "$0" "$@"
fi

export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT

"$ondara" > "$HOME/sortie.txt" 2>&1 &
pid=$!

fenetre=$(timeout 30 xdotool search --sync --onlyvisible --name '^Ondara$' | head -n 1)
sleep 1

# JUCE's own frame around the 720 x 610 editor: a 4 px border on every side, a
# 26 px title bar, and the 30 px notice that the audio input is muted.
largeur=$(xwininfo -id "$fenetre" | awk '/Width:/ { print $2 }')
hauteur=$(xwininfo -id "$fenetre" | awk '/Height:/ { print $2 }')
echo "fenêtre : ${largeur} x ${hauteur}"
[ "$largeur" -eq $((4 + 720 + 4)) ]
[ "$hauteur" -eq $((4 + 26 + 30 + 610 + 4)) ]

xwd -id "$fenetre" -silent | xwdtopnm 2> /dev/null | pnmtopng > "$images/autonome.png"
[ -s "$images/autonome.png" ]

# The notice's « Réglages… » button opens JUCE's audio settings, whose title comes
# through the French mappings; Escape closes them again.
xdotool mousemove --window "$fenetre" $((largeur - 4 - 5 - 35)) $((4 + 26 + 15)) click 1
reglages=$(timeout 10 xdotool search --sync --onlyvisible --name '^Réglages audio et MIDI$' | head -n 1)
sleep 0.5
xwd -id "$reglages" -silent | xwdtopnm 2> /dev/null | pnmtopng > "$images/autonome-reglages.png"
[ -s "$images/autonome-reglages.png" ]
xdotool key Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Réglages audio et MIDI$' > /dev/null || break
    sleep 0.1
done
if xdotool search --onlyvisible --name '^Réglages audio et MIDI$' > /dev/null; then
    echo "les réglages audio ne se ferment pas" >&2
    exit 1
fi
echo "réglages audio ouverts et refermés"

# The close button is the last of the title bar, at its right end.
xdotool mousemove --window "$fenetre" $((largeur - 4 - 13)) $((4 + 13)) click 1

for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    echo "l'application ne s'est pas fermée" >&2
    kill -9 "$pid"
    exit 1
fi
wait "$pid"
echo "code de sortie : 0"
grep -q "filterState" "$HOME/.config/Ondara.settings"
echo "état enregistré dans ~/.config/Ondara.settings"
