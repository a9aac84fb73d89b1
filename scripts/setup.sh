#!/usr/bin/env bash
# Installs the Debian packages Pulse Gym builds, tests and runs with (clang and its fuzzer runtime
# for the fuzz targets; emscripten, dpkg-dev and tcl for the WebAssembly build and its libraries,
# scripts/web-deps.sh; chromium and its driver for the browser test).
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core xvfb xauth locales libgl1-mesa-dri tzdata time
  clang libclang-rt-14-dev
  emscripten dpkg-dev tcl chromium chromium-driver
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
elif [ ${#missing[@]} -gt 0 ]; then
  echo "setup: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
else
  sudo_cmd=()
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: done"
fi

# The save format is checked under a comma-decimal locale; make sure one exists.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale for the tests"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not generate de_DE.UTF-8 (a test will be skipped)"
fi
