#!/usr/bin/env bash
# Prints the path of every bundle in <build>/vst3 whose factory names our
# vendor, one a line; a bundle that does not load is named on stderr and
# makes the exit status 1.
# usage: scripts/our-bundles.sh <build dir>
# ZANTREL_VENDOR picks whose bundles count as ours (default "Orvelle Media").
set -euo pipefail

build=$1
vendor=${ZANTREL_VENDOR:-Orvelle Media}
host="$build/host/zantrel-host"
shopt -s nullglob
failed=0
for bundle in "$build"/vst3/*.vst3; do
  if ! info=$("$host" info "$bundle" 2>&1); then
    echo "$(basename "$bundle" .vst3) does not load" >&2
    failed=1
    continue
  fi
  if grep -qF "factory: vendor \"$vendor\"" <<<"$info"; then echo "$bundle"; fi
done
exit $failed
