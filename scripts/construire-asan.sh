#!/usr/bin/env bash
# Configures build-asan (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# the libFuzzer targets on) and builds the targets given. Used by the test suite
# (scripts/tests.sh) and by long fuzzing (scripts/fuzz.sh).
#
# Usage: scripts/construire-asan.sh <target>...
set -euo pipefail
cd "$(dirname "$0")/.."

san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DONDARA_HOTE=OFF -DONDARA_TSAN=OFF -DONDARA_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS=$san -fsanitize=fuzzer-no-link" "-DCMAKE_C_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
cmake --build build-asan --target "$@"
