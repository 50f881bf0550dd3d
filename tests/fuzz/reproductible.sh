#!/usr/bin/env bash
# Runs a fuzz target twice through lancer.sh with the same options and fails
# unless both runs end on the same coverage, features and corpus size: the test
# suite's fuzz step must give the same verdict every time on the same code.
#
# Usage: reproductible.sh <target> <corpus folder> [libFuzzer options...]
set -euo pipefail
dossier=$(dirname "$0")
bilan() {
    "$dossier/lancer.sh" "$@" 2>&1 | grep -E '^#[0-9]+[[:space:]]+DONE' |
        sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [0-9]+).*/\1/'
}
premier=$(bilan "$@")
second=$(bilan "$@")
echo "premier passage : $premier"
echo "second passage  : $second"
[ -n "$premier" ] && [ "$premier" = "$second" ]
