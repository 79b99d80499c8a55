#!/usr/bin/env bash
# Installs what is missing, builds every deliverable and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QLUME_BUILD_DIR:-$top/build}

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Every test once more on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# The end-to-end runs preload libfaketime, which then comes before the sanitizer runtime.
asan=${build}-asan
cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLUME_SANITIZE=ON -DQLUME_W32=OFF
cmake --build "$asan" -j "$(nproc)"
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} \
  ctest --test-dir "$asan" --output-on-failure -j "$(nproc)"

# A few seconds of every fuzz target.
QLUME_FUZZ_BUILD_DIR=${build}-fuzz bash "$top/scripts/fuzz.sh" --time 4
