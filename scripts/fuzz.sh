#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one,
# seeded from its committed corpus in tests/fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [--time SECONDS | --runs N] [--jobs N] [--ci] [target...]
#
#   --time S   run each target for S seconds (default 60)
#   --runs N   run each target for N executions instead
#   --jobs N   run N targets at once (default 1: the machine is shared)
#   --ci       a few seconds per target; what the fuzzer finds new is kept in
#              a scratch folder, so nothing in the work tree changes
#   target...  only these (default: every target of the build)
#
# Outside --ci, new inputs collect in build-fuzz/corpus/<target>. A crash or a
# broken check leaves its input in build-fuzz/findings/<target>/ and makes the
# script fail; replay it with build-fuzz/tests/fuzz/<target> <input>.
# ZANTREL_FUZZ_BUILD names another build folder (a long run can keep its
# own while the tests rebuild build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=""
jobs=1
ci=false
targets=()
while (($#)); do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --ci) ci=true; seconds=5; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build=${ZANTREL_FUZZ_BUILD:-build-fuzz}
# Line tables are enough for a finding's stack trace.
CC=clang CXX=clang++ bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_FUZZ=ON \
  -DZANTREL_BENCH=OFF -DZANTREL_INSTALLER=OFF -DZANTREL_DEBUG_INFO=LINES
cmake --build "$build" -j"${ZANTREL_FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_targets
((${#targets[@]})) || mapfile -t targets < "$build/fuzz_targets.txt"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A small quarantine keeps the heap warm: fresh pages are what a run costs most.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=8:malloc_context_size=8
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz <target>: runs one target and prints one summary line.
fuzz() {
  local target=$1
  local seeds=tests/fuzz/corpus/$target
  local corpus=$build/corpus/$target
  $ci && corpus=$scratch/corpus/$target
  local findings=$build/findings/$target
  mkdir -p "$corpus" "$findings" "$seeds"
  local limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs="$runs")
  local log=$scratch/$target.log
  $ci || log=$build/logs/$target.log  # progress readable while it runs
  mkdir -p "$(dirname "$log")"
  local started=$SECONDS
  if "$build/tests/fuzz/$target" "$corpus" "$seeds" "${limit[@]}" -max_len=8192 -timeout=30 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    local done
    done=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "?")
    echo "fuzz: $target: $done executions in $((SECONDS - started)) s, no finding"
  else
    echo "fuzz: $target: FINDING (input in $findings/)"
    tail -n 40 "$log"
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  fuzz "$target" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while ((running > 0)); do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
((failed == 0))
