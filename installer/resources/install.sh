#!/bin/bash
# Installs the Orvelle Control add-ons chosen in the installer.
#   --plugins  the Zantrel VST3 plug-ins, into ~/.vst3
#   --voice    the voice-model engine (macOS 26 or later only)
#   --stems    the stem-separation engines (macOS 26 or later only)
# The bundles are looked up in the "bundles" folder beside this script.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
bundles="$here/bundles"
failed=0

install_plugins() {
  if [ -z "${HOME:-}" ]; then
    echo "No home folder is set; cannot install the VST3 plugins."
    return 1
  fi
  local target="$HOME/.vst3"
  shopt -s nullglob
  local found=("$bundles"/*.vst3)
  shopt -u nullglob
  if [ ${#found[@]} -eq 0 ]; then
    echo "No VST3 plugins were found in $bundles."
    return 1
  fi
  mkdir -p -- "$target" || return 1
  local bundle name
  for bundle in "${found[@]}"; do
    name=$(basename -- "$bundle")
    echo "Installing $name"
    # Copy beside the old bundle first so a failed copy leaves the old one intact.
    rm -rf -- "$target/.$name.new"
    if ! cp -R -- "$bundle" "$target/.$name.new"; then
      rm -rf -- "$target/.$name.new"
      echo "Could not copy $name."
      return 1
    fi
    rm -rf -- "$target/$name" && mv -- "$target/.$name.new" "$target/$name" || return 1
  done
  echo "Installed ${#found[@]} VST3 plugins into $target."
}

unavailable() {
  echo "$1 is not available on this platform: it needs macOS 26 or later."
  failed=1
}

if [ $# -eq 0 ]; then
  echo "Nothing to install."
  exit 2
fi

for flag in "$@"; do
  case "$flag" in
    --plugins) install_plugins || failed=1 ;;
    --voice) unavailable "Timbre Forge and Timbre Shift (the voice-model engine)" ;;
    --stems) unavailable "Split Stems (the stem-separation engines)" ;;
    *) echo "Unknown option: $flag"; failed=1 ;;
  esac
done

exit $failed
