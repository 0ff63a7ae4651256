#!/usr/bin/env bash
# The hostile-host battery in its long mode: 10^5 random state streams (and
# more random settings and call sequences) per bundle instead of the few
# thousand of every test run, from a new seed each time unless one is given.
#
#   scripts/hostile.sh [SEED]
#
# A failure prints the seed; run again with it to replay.
set -euo pipefail
cd "$(dirname "$0")/.."

seed=${1:-$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')}
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target hostile_tests hostile_thread_tests
echo "hostile: seed $seed"
export ZANTREL_HOSTILE_SEED=$seed
export ZANTREL_HOSTILE_STREAMS=100000
export ZANTREL_HOSTILE_SETTINGS=1000
export ZANTREL_HOSTILE_SEQUENCES=1000
build/tests/plugins/hostile/hostile_tests
build/tests/plugins/hostile/hostile_thread_tests
