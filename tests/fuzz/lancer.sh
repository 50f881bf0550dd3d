#!/usr/bin/env bash
# Runs a fuzz target for a bounded time on a scratch copy of its seed corpus, so
# the repository's corpus never changes. Fails on any crash, hang or sanitizer
# report; the input that caused it is kept in fuzz-echecs/ under the current
# folder (the build folder under ctest).
set -euo pipefail
cible=$1 corpus=$2 duree=$3
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
mkdir -p "$travail/corpus" fuzz-echecs
cp -r "$corpus"/. "$travail/corpus"/
"$cible" -max_total_time="$duree" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$PWD/fuzz-echecs/" "$travail/corpus"
