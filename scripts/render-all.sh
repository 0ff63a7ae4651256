#!/usr/bin/env bash
# Renders one voice file through every one of our bundles in <build>/vst3
# with zantrel-host and prints what each did.
# usage: scripts/render-all.sh <build dir> <voice.wav> <out dir>
# ZANTREL_VENDOR picks whose bundles count as ours (default "Orvelle Media").
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <build dir> <voice.wav> <out dir>" >&2
  exit 2
fi
build=$1 voice=$2 out=$3
vendor=${ZANTREL_VENDOR:-Orvelle Media}
host="$build/host/zantrel-host"
mkdir -p "$out"

shopt -s nullglob
bundles=("$build"/vst3/*.vst3)
if ((${#bundles[@]} == 0)); then
  echo "render-all: no bundles in $build/vst3"
  exit 0
fi

fmt="%-24s %-26s %7s %9s %9s %9s %s\n"
printf "$fmt" bundle class latency "in dBFS" "out dBFS" "peak" changed
failed=0 rendered=0
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle" .vst3)
  if ! info=$("$host" info "$bundle" 2>&1); then
    printf "$fmt" "$name" "(does not load)" - - - - -
    failed=1
    continue
  fi
  grep -qF "factory: vendor \"$vendor\"" <<<"$info" || continue
  if ! line=$("$host" render "$bundle" "$voice" "$out/$name.wav" 2>&1 | tail -n 1) ||
     [[ $line != latency=* ]]; then
    printf "$fmt" "$name" "(render failed: $line)" - - - - -
    failed=1
    continue
  fi
  field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$line"; }
  class=$(sed -n 's/.*class="\([^"]*\)".*/\1/p' <<<"$line")
  changed=no
  awk -v d="$(field max_diff)" 'BEGIN { exit !(d > 1e-6) }' && changed=yes
  rendered=$((rendered + 1))
  printf "$fmt" "$name" "$class" "$(field latency)" "$(field in_rms)" "$(field out_rms)" "$(field out_peak)" "$changed"
done
((rendered > 0)) || echo "render-all: no bundle of \"$vendor\" rendered"
exit $failed
