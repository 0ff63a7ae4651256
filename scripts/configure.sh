#!/usr/bin/env bash
# Configures a build folder with Ninja: scripts/configure.sh <dir> <cmake options...>
# A folder that another generator configured starts its configuration anew
# (its objects are rebuilt), since CMake refuses to switch generators in place.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
