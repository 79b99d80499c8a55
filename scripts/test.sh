#!/usr/bin/env bash
# Installs what is missing, builds every deliverable and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QLUME_BUILD_DIR:-$top/build}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs ctest on a build folder, keeping its report for the totals at the end.
run_ctest() {
  local dir=$1 name=$2
  shift 2
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee "$logs/$name"
}

bash "$top/scripts/setup.sh"

# The layout first: it takes a second, and a file that differs from
# .clang-format is reported by name.
format_failed=0
bash "$top/scripts/check_format.sh" | sed 's/^/tests: /' || format_failed=1

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
QLUME_BUILD_DIR=$build python3 "$top/tests/e2e/wine.py" | sed 's/^/tests: /'
run_ctest "$build" main

# Every test once more on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# The end-to-end runs preload libfaketime, which then comes before the sanitizer runtime.
asan=${build}-asan
cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLUME_SANITIZE=ON -DQLUME_W32=OFF
cmake --build "$asan" -j "$(nproc)"
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} run_ctest "$asan" asan

# Every fuzz target over the same few thousand inputs each time: a finding
# here is one anybody can repeat. Searching further is scripts/fuzz.sh's own
# job, run by a developer.
QLUME_FUZZ_BUILD_DIR=${build}-fuzz bash "$top/scripts/fuzz.sh" --runs 20000 --seed 1

# The README's first command as a newcomer runs it: in a scratch copy of the
# tree with a build of its own, so that no leftover build can hide a fault.
demo_tree=$(mktemp -d)
demo_log=$(mktemp)
trap 'rm -rf "$logs" "$demo_tree" "$demo_log"' EXIT
tar -C "$top" --exclude='./build*' --exclude=./demo --exclude=./.git -cf - . | tar -C "$demo_tree" -xf -
demo_status=0
env -u QLUME_BUILD_DIR bash "$demo_tree/scripts/demo.sh" >"$demo_log" 2>&1 || demo_status=$?
if [ "$demo_status" -eq 0 ] && grep -q '^exit code: 0$' "$demo_log" && grep -q '^--- message 1: ' "$demo_log"; then
  echo "tests: demo (scripts/demo.sh in a scratch copy) passed"
  demo_failed=0
else
  cat "$demo_log"
  echo "tests: demo (scripts/demo.sh in a scratch copy) FAILED with exit code $demo_status"
  demo_failed=1
fi

# One closing line over both test runs, the layout check and the demo.
passed=$((2 - demo_failed - format_failed))
failed=$((demo_failed + format_failed))
for f in "$logs"/*; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$f" | tail -n 1)
  total=${line##* out of }
  bad=$(sed -E 's/.* passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
