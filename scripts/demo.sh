#!/usr/bin/env bash
# The main job: builds everything, makes a voice sample and renders it
# through every plug-in bundle with our host, one WAV per plug-in, and
# saves a screenshot of every plug-in's editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The release configuration of scripts/test.sh (no debug information), so
# either command reuses what the other built in build/.
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTREL_DEBUG_INFO=NONE
cmake --build build -j"$(nproc)"

out=out/demo
mkdir -p "$out"
# A spoken phrase from espeak-ng, resampled to 48 kHz stereo for the plug-ins.
espeak-ng -v en-us -s 140 -w "$out/voice-raw.wav" "Sing me the song of the sea, slowly and softly."
sox "$out/voice-raw.wav" -r 48000 -c 2 -b 32 -e floating-point "$out/voice.wav" norm -3

if [ ! -x build/host/zantrel-host ]; then
  echo "demo: the host is not built yet; nothing rendered"
  exit 0
fi
bash scripts/render-all.sh build "$out/voice.wav" "$out"
bash scripts/screenshot-all.sh build "$out"
