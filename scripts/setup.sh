#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers (clang with
# its libFuzzer runtime) and the demo need.
# Only packages that are missing are installed, so a warm machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev sox espeak-ng
  ardour zam-plugins x42-plugins liblilv-dev
  libgtkmm-4.0-dev xvfb xauth xdotool fonts-dejavu-core imagemagick
  libcairo2-dev libpango1.0-dev libxcb1-dev libxcb-shm0-dev libexpat1-dev
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  # On a fresh machine this takes minutes: apt's own lines show how far it is.
  echo "setup: installing ${missing[*]}, with what they need"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  # sudo clears the environment; env carries the mode past it.
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo env DEBIAN_FRONTEND=noninteractive)
  echo "setup: updating the package lists"
  "${sudo_cmd[@]}" apt-get update
  echo "setup: downloading and installing"
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  echo "setup: packages installed"
fi

# A decimal-comma locale, so tests can prove number text ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef_cmd=(localedef -i de_DE -f UTF-8 de_DE.UTF-8)
  [ "$(id -u)" -eq 0 ] || localedef_cmd=(sudo "${localedef_cmd[@]}")
  echo "setup: making the de_DE.UTF-8 locale"
  "${localedef_cmd[@]}"
fi
