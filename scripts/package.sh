#!/usr/bin/env bash
# Builds Pulse Gym for release and packs it as a Debian package: out/pulsegym_<version>_<arch>.deb.
#
# The package is then checked: its control fields and files are listed, and the program inside is
# unpacked into a temporary folder and played there (--version, then a short headless script), so
# it is known to find its resources in the installed layout by itself. Nothing is installed on this
# machine; `apt-get install ./out/pulsegym_<version>_<arch>.deb` does that. PULSEGYM_JOBS=N builds with
# N jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build/package
packages="$PWD/$build/packages"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPULSEGYM_TESTS=OFF -DPULSEGYM_BENCH=OFF >/dev/null
cmake --build "$build" -j "${PULSEGYM_JOBS:-$(nproc 2>/dev/null || echo 2)}"
rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages"

debs=("$packages"/pulsegym_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one pulsegym_<version>_<arch>.deb in $packages, found: ${debs[*]}" >&2
  exit 1
fi
mkdir -p out
deb="out/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"

echo "package.sh: $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/root"
program="$unpacked/root/usr/bin/pulsegym"
script="$PWD/tests/install/installed_game.script"
# From a folder that has nothing of the sources, so only the installed layout can serve.
(
  cd "$unpacked"
  "$program" --version
  "$program" --headless --fresh --script "$script" --clock "2026-12-23 10:00:00" --seed 7 \
    --data-dir "$unpacked/data" >"$unpacked/script.out" 2>"$unpacked/script.err" || {
    cat "$unpacked/script.out" "$unpacked/script.err" >&2
    echo "package.sh: the unpacked program failed its script" >&2
    exit 1
  }
  grep -F "resources: $unpacked/root/usr/share/pulsegym/resources" "$unpacked/script.err" >/dev/null || {
    cat "$unpacked/script.err" >&2
    echo "package.sh: the unpacked program did not use its own share/pulsegym/resources" >&2
    exit 1
  }
)
echo "package.sh: the unpacked program plays on its own resources; install with: apt-get install ./$deb"
