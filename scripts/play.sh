#!/usr/bin/env bash
# Sets up the machine, builds Pulse Gym and starts the game in a window.
#
#   scripts/play.sh                       play in a window (540x960, resizable)
#   scripts/play.sh --seconds 20          quit after 20 s, as the game quits (it saves first)
#   scripts/play.sh --timing              on exit, print the time to the first frame, frame times and
#                                         the share of pixels redrawn per frame
#   scripts/play.sh --offscreen           render in memory without a display (stops after --seconds, 3 s by default)
#   scripts/play.sh --headless --script F play a script without any window (see docs/SCRIPTS.md)
#   scripts/play.sh                       without a display: plays scripts/demo.script off screen,
#                                         screenshots in out/
#
# Every other option of the program passes through (pulsegym --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target pulsegym

# No display, nothing asked for: there is no window to play in, so show the game by playing the
# demo script off screen and leave its screenshots in out/.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  mkdir -p out
  echo "play.sh: no display (\$DISPLAY and \$WAYLAND_DISPLAY are unset): playing scripts/demo.script off screen;" \
       "its screenshots go to out/" >&2
  status=0
  build/release/pulsegym --headless --offscreen --fresh --script scripts/demo.script --data-dir out/demo-data \
    --clock "2026-12-23 10:00:00" --seed 7 || status=$?
  echo "play.sh: screenshots written to out/:" $(cd out && ls demo-*.png 2>/dev/null) >&2
  exit "$status"
fi

exec build/release/pulsegym "$@"
