#!/usr/bin/env bash
# Sets up the machine, builds Pulse Gym and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

preset="${PULSEGYM_PRESET:-debug}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake --preset "$preset" -DPULSEGYM_WERROR=ON >/dev/null
cmake --build "build/$preset" -j "$jobs"
ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
