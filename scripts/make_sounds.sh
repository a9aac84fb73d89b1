#!/bin/sh
# Synthesises the game's sounds into resources/Sound/ (click, tap, buy, fail, dayup, collect, claim,
# celebrate, bgm). The files are committed; run this only to change them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -I"$root/src" "$root/tools/make_sounds.cpp" "$root/src/engine/audio/AudioFormat.cpp" \
  -o "$work/make_sounds"
"$work/make_sounds" "$root/resources/Sound"
