#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the tools need.
# Idempotent; run as root (or through sudo) on Debian 12.
set -euo pipefail

PAQUETS=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    # JUCE 7.0.5 from Debian, with the LV2 headers it recommends
    juce-modules-source lv2-dev
    # FLAC and Ogg Vorbis files (ondara-rendu)
    libflac-dev libvorbis-dev libogg-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev valgrind
    # libFuzzer and the sanitizer runtimes of clang
    clang-14 libclang-rt-14-dev
    # LV2 host tools (lv2info) and lilv itself, for reading the bundle's metadata
    lilv-utils liblilv-dev
    # a real DAW for the tests (about 60 MB): Ardour 7, its Lua session tool,
    # its export tool and its VST3 scanner
    ardour
    # fonts: JUCE finds them through fontconfig's configuration file
    fontconfig-config fonts-dejavu-core
    # the font the logo's wordmark outlines are made from (tools/generer_logo)
    fonts-inter
    # a display for the Standalone window tests, and what drives and photographs it
    xvfb xauth xdotool x11-utils x11-apps netpbm
    # an MP3 encoder, to give ondara-rendu a real MP3 to read
    lame
)

manquants=()
for p in "${PAQUETS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done

if [ ${#manquants[@]} -eq 0 ]; then
    echo "preparer-machine: tout est installé"
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${manquants[@]}"
