#!/usr/bin/env bash
# Sets up the machine, builds Pulse Gym and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target pulsegym

exec build/release/pulsegym "$@"
