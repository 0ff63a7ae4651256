#!/usr/bin/env bash
# Builds everything and runs every test: once in a release build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the thread hand-off
# tests under ThreadSanitizer; then each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
build() {  # build <dir> <target> <cmake options...>
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" --target "$target"
}

build build all
build build-asan all -DZANTREL_SANITIZE=ON -DZANTREL_BENCH=OFF -DZANTREL_INSTALLER=OFF
build build-tsan thread_tests -DZANTREL_TSAN=ON -DZANTREL_BENCH=OFF -DZANTREL_INSTALLER=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:suppressions=$PWD/tests/support/tsan-library-init.supp
(cd build-tsan && ctest -j"$jobs" -L threads --output-on-failure --no-tests=ignore)
(cd build-asan && ctest -j"$jobs" --output-on-failure)
bash scripts/fuzz.sh --ci --jobs "$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)
