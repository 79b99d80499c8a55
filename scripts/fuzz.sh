#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang in a build directory of their own
# and runs each one for a bounded time or number of inputs.
#
#   scripts/fuzz.sh [--time SECONDS | --runs N] [--seed N] [TARGET...]
#
# Default: 60 seconds for every target, from a random seed, each target growing
# its own corpus in <build>/corpus/<target> from the seeds in fuzz/corpus.
# --seed makes the run repeatable from any tree: it starts from the seeds in
# fuzz/corpus alone and keeps no input it finds, so --runs with --seed tries
# the same inputs every time. An input that fails is written to
# <build>/findings/ and the script ends with status 1.
# The build directory is $QLUME_FUZZ_BUILD_DIR, else build-fuzz beside build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QLUME_FUZZ_BUILD_DIR:-${QLUME_BUILD_DIR:-$top/build}-fuzz}

# target, seed corpora (comma-separated folders of fuzz/corpus), longest input
targets=(
  "fuzz_address address 256"
  "fuzz_text_lines text_lines 4096"
  "fuzz_address_lnx address 256"
  "fuzz_text_lines_lnx text_lines 4096"
  "fuzz_command_line_w32 command_line 1024"
  "fuzz_command_line_os2 command_line 1024"
  "fuzz_command_line_dos command_line 256"
  "fuzz_posting posting 4096"
  "fuzz_posting_lnx posting_lnx,posting 4096"
)

limit=(-max_total_time=60)
seed=()
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seed) seed=(-seed="$2"); shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) chosen+=("$1"); shift ;;
  esac
done

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQLUME_FUZZ=ON -DQLUME_TESTS=OFF -DQLUME_W32=OFF -DQLUME_SANITIZE=OFF >/dev/null
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$build/findings"
# A repeatable run writes what it finds into a scratch folder, removed at the end.
scratch=
if [ ${#seed[@]} -gt 0 ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi
failed=0
for t in "${targets[@]}"; do
  read -r name seeds maxLen <<<"$t"
  seedDirs=()
  for s in ${seeds//,/ }; do seedDirs+=("$top/fuzz/corpus/$s"); done
  if [ ${#chosen[@]} -gt 0 ] && ! printf '%s\n' "${chosen[@]}" | grep -qx "$name"; then continue; fi
  corpus=${scratch:-$build/corpus}/$name
  mkdir -p "$corpus"
  log=$build/findings/$name.log
  # The grown corpus comes first: new inputs go there, never into the seeds.
  if "$build/fuzz/$name" "${limit[@]}" ${seed[@]+"${seed[@]}"} -max_len="$maxLen" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$name-" "$corpus" "${seedDirs[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $name: ${runs:-?} inputs, no finding"
  else
    echo "fuzz: $name: FINDING (see $log)"
    grep -E 'check failed|ERROR|SUMMARY|Test unit written' "$log" | head -5 || true
    failed=1
  fi
done
exit $failed
