#!/usr/bin/env bash
# Runs a fuzz target on its seed corpus with the libFuzzer options given after
# the corpus: how many runs or how long, and which seed. Fails on any crash, hang
# or sanitizer report; the input that caused it is kept in fuzz-echecs/ under the
# current folder.
#
# The repository's corpus never changes: the seeds are handed over by name and
# new inputs go to a scratch folder. A fixed seed and run count make the same run
# every time: the seeds come in a fixed order, address space randomisation is
# turned off where the system allows it (libFuzzer's choices also follow the
# addresses it sees compared, pointers in JUCE's code), and no input is run a
# second time to look for leaks (the targets keep their objects from one input
# to the next on purpose).
#
# Usage: lancer.sh <target> <corpus folder> [libFuzzer options...]
set -euo pipefail
cible=$1 corpus=$2
shift 2
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
mkdir -p fuzz-echecs "$travail/corpus"
find "$corpus" -type f | LC_ALL=C sort | paste -sd, - | tr -d '\n' >"$travail/graines"

fixe=(setarch "$(uname -m)" -R)
if ! "${fixe[@]}" true 2>/dev/null; then
    echo "lancer.sh: adresses aléatoires (setarch -R refusé) : deux passages peuvent différer" >&2
    fixe=()
fi

"${fixe[@]}" "$cible" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -reload=0 -detect_leaks=0 \
    -artifact_prefix="$PWD/fuzz-echecs/" -seed_inputs=@"$travail/graines" "$@" "$travail/corpus"
