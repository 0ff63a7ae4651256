#!/usr/bin/env bash
# Measures what each of our editors costs while open: 10 s with nothing
# changing, then 10 s with a tone playing (meters moving), each in a fresh
# Xvfb. Usage: scripts/editor-idle-cost.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
cmake --build "$build" -j3 --target zantrel_editor_idle_cost >/dev/null
for bundle in "$build"/vst3/*.vst3; do
  for mode in idle playing; do
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      "$build"/bench/zantrel_editor_idle_cost "$bundle" "$mode" "$seconds"
  done
done
