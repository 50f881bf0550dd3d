#!/usr/bin/env bash
# Without a display the Standalone application says so, in French, and fails.
#   sans_ecran.sh ONDARA
set -uo pipefail
ondara=$1
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT

for affichage in "" ":87"; do
    if [ -z "$affichage" ]; then
        sortie=$(env -u DISPLAY timeout 20 "$ondara" 2>&1)
    else
        sortie=$(DISPLAY=$affichage timeout 20 "$ondara" 2>&1)
    fi
    code=$?
    echo "DISPLAY='$affichage' -> code $code"
    echo "$sortie"
    [ "$code" -ne 0 ] && [ "$code" -ne 124 ] && [ "$code" -lt 128 ] || exit 1
    grep -q "aucun écran trouvé" <<< "$sortie" || exit 1
done
