#!/usr/bin/env bash
# Every test: prepares the machine, builds in Release and runs the whole suite
# (unit tests, the concurrency tests under ThreadSanitizer, and the built VST3
# and LV2 bundles in real hosts), then builds the unit tests and the fuzz targets
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# (each fuzz target for a minute).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/preparer-machine.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure

san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DONDARA_HOTE=OFF -DONDARA_TSAN=OFF -DONDARA_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS=$san -fsanitize=fuzzer-no-link" "-DCMAKE_C_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
cmake --build build-asan --target ondara_tests ondara_fuzz_texte ondara_fuzz_etat
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure
