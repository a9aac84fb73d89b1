#!/usr/bin/env bash
# Sets up the machine, builds Pulse Gym and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

preset="${PULSEGYM_PRESET:-debug}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake --preset "$preset" -DPULSEGYM_WERROR=ON >/dev/null
cmake --build "build/$preset" -j "$jobs"
# The window tests need a display: without one, give them a virtual one when it can start here.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a true >/dev/null 2>&1; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${run[@]}" ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
