#!/usr/bin/env bash
# Measures what each of our editors costs while open: 10 s with nothing
# changing, then 10 s with a tone playing (meters moving), each in a fresh
# Xvfb; first the same host loop with no editor, its floor.
# Usage: scripts/editor-idle-cost.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
cmake --build "$build" -j3 --target zantrel_editor_idle_cost >/dev/null
run() { xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$build"/bench/zantrel_editor_idle_cost "$@"; }
bundles=("$build"/vst3/*.vst3)
run "${bundles[0]}" none "$seconds"
for bundle in "${bundles[@]}"; do
  for mode in idle playing; do
    run "$bundle" "$mode" "$seconds"
  done
done
