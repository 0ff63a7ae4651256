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

# Values set on a controller before its editor opens, as a host would, so the
# picture shows the editor at work: the pitch corrector hears an A3 sung 18
# cents sharp in C major and has a phrase drawn into its manual pitch lane.
editor_values() {
  case $1 in
    ZantrelPitchCorrector)
      echo "1=0.5 7=0.2224 8=0.448818897637795 9=0.93 10=0.78 11=0.77" \
           "34=0.409836 35=0.442623 36=0.475410 37=0.524590 38=0.475410 39=0.442623 40=0.409836" \
           "41=0.409836 62=0.203125" ;;
  esac
}

failed=0
bundles=$(bash "$(dirname "$0")/our-bundles.sh" "$build") || failed=1
for bundle in $bundles; do
  name=$(basename "$bundle" .vst3)
  # One X server per editor, without the reset that slows reconnecting.
  # shellcheck disable=SC2046  # one argument per value
  if line=$(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
              "$host" editor "$bundle" --png "$out/$name-editor.png" --ticks 10 $(editor_values "$name") 2>&1 |
            tail -n 1) &&
     [[ $line == editor* ]]; then
    printf "%-24s %s\n" "$name" "$line"
  else
    printf "%-24s (no editor: %s)\n" "$name" "$line"
    failed=1
  fi
done
[ -n "$bundles" ] || echo "screenshot-all: no bundles of ours in $build/vst3"
exit $failed
