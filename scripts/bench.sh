#!/usr/bin/env bash
# Builds the benchmark program (and the bundles it loads) in release form and
# runs it: every engine, each whole plug-in beside its zam-plugins peer, our
# pitch corrector beside x42's fat1; it ends with the table of multiples of
# real time, each bundle on every input. Extra arguments go to the program
# (e.g. --benchmark_filter=Zam, --benchmark_repetitions=3 for medians on a
# busy machine, --benchmark_format=json with the table on standard error).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The release configuration of scripts/test.sh and scripts/demo.sh, so the
# benchmarks reuse their build.
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_DEBUG_INFO=NONE
cmake --build build -j"$(nproc)" --target zantrel_bench
build/bench/zantrel_bench --benchmark_min_time=0.5 "$@"
