#!/bin/sh
# Redraws every picture under docs/screenshots/ and the pop-up contact sheet docs/popups-sheet.png,
# off screen (no display needed). From the repository root:
#   docs/screenshots.sh [PATH/TO/pulsegym]        (default: build/debug/pulsegym)
# Needs sqlite3 (to prepare the pop-ups' save) and a C++ compiler with SDL2, SDL2_image and
# SDL2_ttf (for the contact sheet tool).
set -eu

game=${1:-build/debug/pulsegym}
[ -x "$game" ] || { echo "no game at $game: build it first, or name it" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run DATA_DIR CLOCK SCRIPT [--fresh]
  data=$1 clock=$2 script=$3
  shift 3
  if ! "$game" --headless --offscreen "$@" --data-dir "$data" --clock "$clock" --seed 7 \
      --script "$script" > "$work/out.jsonl" 2> "$work/err.log"; then
    grep -v '"ok":true' "$work/out.jsonl" >&2
    echo "$script did not play as expected" >&2
    exit 1
  fi
}

# A new player's first minutes.
run "$work/play" "2026-12-23 10:00:00" docs/screenshots.script --fresh

# Day 14 and every pop-up, from a prepared save.
printf 'wait 1\nquit\n' > "$work/boot.script"
run "$work/popups" "2026-12-23 10:00:00" "$work/boot.script" --fresh
sqlite3 "$work/popups/prefs.db" < docs/popups-save.sql
run "$work/popups" "2026-12-23 10:00:05" docs/popups.script

# shellcheck disable=SC2046
c++ -std=c++20 -O1 -o "$work/contact_sheet" tools/contact_sheet.cpp $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
"$work/contact_sheet" docs/popups-sheet.png 5 360 docs/screenshots/main-day14.png docs/screenshots/popup-*.png
