#!/usr/bin/env bash
# Opens the editor of every one of our bundles in <build>/vst3 with
# zantrel-host on a virtual X display and saves a screenshot of each.
# usage: scripts/screenshot-all.sh <build dir> <out dir>
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <build dir> <out dir>" >&2
  exit 2
fi
build=$1 out=$2
host="$build/host/zantrel-host"
mkdir -p "$out"

failed=0
bundles=$(bash "$(dirname "$0")/our-bundles.sh" "$build") || failed=1
for bundle in $bundles; do
  name=$(basename "$bundle" .vst3)
  # One X server per editor, without the reset that slows reconnecting.
  if line=$(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
              "$host" editor "$bundle" --png "$out/$name-editor.png" --ticks 10 2>&1 | tail -n 1) &&
     [[ $line == editor* ]]; then
    printf "%-24s %s\n" "$name" "$line"
  else
    printf "%-24s (no editor: %s)\n" "$name" "$line"
    failed=1
  fi
done
[ -n "$bundles" ] || echo "screenshot-all: no bundles of ours in $build/vst3"
exit $failed
