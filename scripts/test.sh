#!/usr/bin/env bash
# Builds everything and runs every test: once in a release build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the thread hand-off
# tests under ThreadSanitizer; then each fuzz target for a few seconds.
# The builds carry no debug information (the sanitizer builds keep line
# tables for their stack traces): writing it out is most of a build's time.
# At the end a table gives each stage's wall and CPU time, on failure too.
set -euo pipefail
cd "$(dirname "$0")/.."

# ZANTREL_JOBS caps the parallel jobs on a shared machine (default: every core).
jobs=${ZANTREL_JOBS:-$(nproc)}
export ZANTREL_FUZZ_BUILD_JOBS=$jobs
logs=$(mktemp -d)
names=() walls=() cpus=() results=() cpu_now=0

# Sets cpu_now to the seconds of CPU (user + system) used so far by the
# children this shell waited for; `times` runs in this shell, not a subshell.
note_cpu() {
  times >"$logs/times"
  cpu_now=$(awk 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$logs/times")
}

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

report() {
  local status=$? passed=0 failed=0 total=0 fail=0 line
  echo
  # What a failure on a new machine is most often placed by.
  echo "compiler: $(c++ --version 2>/dev/null | head -n 1 || echo unknown); $(clang --version 2>/dev/null | head -n 1 || echo 'no clang')"
  echo "C library: $(getconf GNU_LIBC_VERSION 2>/dev/null || echo unknown) (libc6 $(dpkg-query -W -f='${Version}' libc6 2>/dev/null || echo unknown))"
  printf '%-16s %8s %9s  %s\n' stage wall "cpu min" result
  for i in "${!names[@]}"; do
    printf '%-16s %8s %9s  %s\n' "${names[$i]}" "$(clock "${walls[$i]}")" \
      "$(awk -v s="${cpus[$i]}" 'BEGIN { printf "%.1f", s / 60 }')" "${results[$i]}"
  done
  note_cpu
  printf '%-16s %8s %9s\n' total "$(clock "$SECONDS")" "$(awk -v s="$cpu_now" 'BEGIN { printf "%.1f", s / 60 }')"
  # Every ctest run's summary and the fuzz targets' line, added up.
  for log in "$logs"/*.log; do
    [ -e "$log" ] || continue
    line=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
      read -r fail _ _ _ _ total <<<"$line"
      passed=$((passed + total - fail)); failed=$((failed + fail))
    fi
    line=$(grep -Eo '^fuzz: [0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
      read -r _ total _ fail _ <<<"$line"
      passed=$((passed + total)); failed=$((failed + fail))
    fi
  done
  rm -rf "$logs"
  echo "tests: $passed passed, $failed failed"
  exit "$status"
}
trap report EXIT

# stage <name> <command...>: runs one stage and notes its wall and CPU time;
# a failing stage ends the run with its status.
stage() {
  local name=$1 started=$SECONDS cpu_before status=0
  shift
  note_cpu
  cpu_before=$cpu_now
  # In the background, so `set -e` holds inside the stage's own commands.
  "$@" &
  wait $! || status=$?
  names+=("$name")
  walls+=($((SECONDS - started)))
  note_cpu
  cpus+=("$(awk -v a="$cpu_now" -v b="$cpu_before" 'BEGIN { print a - b }')")
  results+=("$([ "$status" -eq 0 ] && echo ok || echo "FAILED ($status)")")
  return "$status"
}

# build <dir> <target> <cmake options...>
build() {
  local dir=$1 target=$2
  shift 2
  bash scripts/configure.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j"$jobs" --target "$target"
}

# ctest_in <dir> <log> <ctest options...>: output shown and kept for the summary.
ctest_in() {
  local dir=$1 log=$2
  shift 2
  (cd "$dir" && ctest -j"$jobs" --output-on-failure "$@") | tee "$logs/$log.log"
}

# Builds the fuzz targets and runs each one on its corpus for a few seconds.
fuzz_all() { bash scripts/fuzz.sh --ci --jobs "$jobs" | tee "$logs/fuzz.log"; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1

stage setup bash scripts/setup.sh
stage "release build" build build all -DZANTREL_DEBUG_INFO=NONE
stage "asan build" build build-asan all -DZANTREL_SANITIZE=ON -DZANTREL_BENCH=OFF -DZANTREL_INSTALLER=OFF \
  -DZANTREL_DEBUG_INFO=LINES
stage "tsan build" build build-tsan thread_tests -DZANTREL_TSAN=ON -DZANTREL_BENCH=OFF -DZANTREL_INSTALLER=OFF \
  -DZANTREL_DEBUG_INFO=LINES
stage "tsan tests" ctest_in build-tsan tsan -L threads --no-tests=ignore
stage "asan tests" ctest_in build-asan asan
stage "fuzz" fuzz_all
stage "release tests" ctest_in build release
