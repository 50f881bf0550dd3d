#!/usr/bin/env bash
# Every test: prepares the machine, builds in Release and runs the whole suite
# (unit tests, the concurrency tests under ThreadSanitizer, and the built VST3
# and LV2 bundles in real hosts), then builds the unit tests and the fuzz targets
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# (each fuzz target about a minute, with a fixed seed and run count, so that the
# same code always gets the same verdict; scripts/fuzz.sh fuzzes at random).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparer-machine.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure

bash scripts/construire-asan.sh ondara_tests ondara_fuzz_texte ondara_fuzz_etat
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure
