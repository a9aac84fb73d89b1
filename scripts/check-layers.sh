#!/usr/bin/env bash
# Checks the include lines of src/ against the layer map (docs/ARCHITECTURE.md):
#   - the engine never includes the game;
#   - SDL is included only by the platform, the SDL renderer and the SDL audio backend;
#   - a game folder includes only itself and the folders below it, in this order, lowest first:
#       frame store assets tables audio services economy rewards scene windows screens app runner
#     (src/main.cpp sits on top and may include anything).
# Prints every include that breaks a rule as FILE:LINE and exits 1 when there is one.
#
# usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the repository this script is in)
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
if [ ! -d "$root/src" ]; then
  echo "check-layers: no src folder under $root" >&2
  exit 2
fi

game_order="frame store assets tables audio services economy rewards scene windows screens app runner"
sdl_allowed="engine/platform/ engine/render/sdl/ engine/audio/sdl/"

cd "$root/src"
# Every include line as FILE:LINE:TEXT; grep exits 1 when there is none, which is no fault here.
includes="$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' engine game 2>/dev/null || true)"

printf '%s\n' "$includes" | awk -v order="$game_order" -v sdl_allowed="$sdl_allowed" '
BEGIN {
  n = split(order, names, " ")
  for (i = 1; i <= n; i++) rank[names[i]] = i
  split(sdl_allowed, sdl_dirs, " ")
  faults = 0
}
function fault(where, why) {
  print "src/" where ": " why
  faults++
}
function sdl_ok(file,   d) {
  for (d in sdl_dirs) if (index(file, sdl_dirs[d]) == 1) return 1
  return 0
}
NF == 0 { next }
{
  # FILE:LINE:#include ...
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  where = file ":" line

  target = ""
  if (match(text, /"[^"]+"/)) target = substr(text, RSTART + 1, RLENGTH - 2)
  else if (match(text, /<[^>]+>/)) target = substr(text, RSTART + 1, RLENGTH - 2)
  if (target == "") next

  split(file, from, "/")
  if (target ~ /^SDL2?\// || target ~ /^SDL[_a-z]*\.h$/) {
    if (!sdl_ok(file)) fault(where, "includes " target ": SDL belongs to engine/platform, engine/render/sdl and engine/audio/sdl")
  }
  if (from[1] == "engine" && target ~ /^game\//) {
    fault(where, "the engine includes the game (" target ")")
    next
  }
  if (from[1] != "game") next
  if (!(from[2] in rank)) {
    fault(where, "game/" from[2] " is not in the layer order; place it in scripts/check-layers.sh and docs/ARCHITECTURE.md")
    next
  }
  if (target !~ /^game\//) next
  split(target, to, "/")
  if (!(to[2] in rank)) next
  if (rank[to[2]] > rank[from[2]])
    fault(where, "game/" from[2] " includes " target ", a layer above it")
}
END {
  if (faults > 0) {
    print faults " include line(s) break the layer order" > "/dev/stderr"
    exit 1
  }
}'
echo "check-layers: every include follows the layer order"
