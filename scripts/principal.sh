#!/usr/bin/env bash
# Main job: prepares the machine, builds Ondara in Release, installs the
# plug-ins into the user's folders (~/.vst3, ~/.lv2), the Standalone
# application and ondara-rendu into ~/.local/bin, and renders the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparer-machine.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Ondara_VST3 Ondara_LV2 Ondara_Standalone ondara-rendu

artefacts=build/Ondara_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Ondara.vst3" "$HOME/.lv2/Ondara.lv2"
cp -r "$artefacts/VST3/Ondara.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Ondara.lv2" "$HOME/.lv2/"
cp "$artefacts/Standalone/Ondara" "$HOME/.local/bin/Ondara"
cp build/tools/rendu/ondara-rendu "$HOME/.local/bin/ondara-rendu"

echo "Ondara installé : $HOME/.vst3/Ondara.vst3, $HOME/.lv2/Ondara.lv2, $HOME/.local/bin/Ondara, $HOME/.local/bin/ondara-rendu"
echo

# The demo, heard and seen without a DAW.
"$HOME/.local/bin/ondara-rendu" -o ondara-demo
