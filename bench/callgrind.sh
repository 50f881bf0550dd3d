#!/usr/bin/env bash
# Instructions per stereo frame of each case under callgrind (collection toggled
# around processBlock only). Instruction counts repeat exactly from run to run.
# Usage: bench/callgrind.sh <ondara_bench> [block size, default 512]
set -euo pipefail
banc=$1 bloc=${2:-512}
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

printf '%-32s %14s\n' "cas (bloc $bloc)" "instr/trame"
i=0
while IFS= read -r nom; do
    sortie=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$travail/cg.$i" \
        "$banc" --callgrind "$i" "$bloc" 2>/dev/null)
    trames=$(sed -n 's/^trames //p' <<<"$sortie")
    instructions=$(sed -n 's/^summary: //p' "$travail/cg.$i")
    awk -v n="$nom" -v i="$instructions" -v t="$trames" 'BEGIN { printf "%-32s %14.1f\n", n, i / t }'
    i=$((i + 1))
done < <("$banc" --liste)
