#!/usr/bin/env bash
# Opens the editor of every one of our bundles in <build>/vst3 with
# zantrel-host on a virtual X display and saves a screenshot of each.
# usage: scripts/screenshot-all.sh <build dir> <out dir>
# ZANTREL_VENDOR picks whose bundles count as ours (default "Orvelle Media").
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <build dir> <out dir>" >&2
  exit 2
fi
build=$1 out=$2
vendor=${ZANTREL_VENDOR:-Orvelle Media}
host="$build/host/zantrel-host"
mkdir -p "$out"

shopt -s nullglob
bundles=("$build"/vst3/*.vst3)
if ((${#bundles[@]} == 0)); then
  echo "screenshot-all: no bundles in $build/vst3"
  exit 0
fi

failed=0
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle" .vst3)
  info=$("$host" info "$bundle" 2>&1) || continue
  grep -qF "factory: vendor \"$vendor\"" <<<"$info" || continue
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
exit $failed
