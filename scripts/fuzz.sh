#!/usr/bin/env bash
# Long random fuzzing, for a developer who touches a parser: builds the fuzz
# targets under AddressSanitizer and UndefinedBehaviorSanitizer and runs each
# for the time given, from its seed corpus, with a new random seed (libFuzzer
# prints it as "Seed:"; pass it again to replay a run). The test suite runs the
# same targets the same way, but with a fixed seed and run count.
#
# A finding is kept in build-asan/tests/fuzz-echecs/: add it to the target's
# seeds (tests/fuzz/corpus_<target>/) and make it a unit test.
#
# Usage: scripts/fuzz.sh [seconds per target, 600] [seed, 0 for random] [target...: texte etat]
set -euo pipefail
cd "$(dirname "$0")/.."

duree=${1:-600}
graine=${2:-0}
shift $(($# < 2 ? $# : 2))
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(texte etat)

bash scripts/construire-asan.sh "${cibles[@]/#/ondara_fuzz_}"

cd build-asan/tests
for cible in "${cibles[@]}"; do
    echo "== fuzz_$cible : $duree s"
    ASAN_OPTIONS=detect_leaks=0 ../../tests/fuzz/lancer.sh "./ondara_fuzz_$cible" \
        "../../tests/fuzz/corpus_$cible" -seed="$graine" -max_total_time="$duree"
done
