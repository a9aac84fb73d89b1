#!/usr/bin/env bash
# The layer check finds each kind of broken include in a small tree, and passes a tree that has none.
set -euo pipefail
check="$1/scripts/check-layers.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "$2" >"$tree/$1"; }
put src/engine/core/Time.h '#include <vector>'
put src/engine/platform/Window.cpp '#include <SDL.h>'
put src/game/frame/Send.h '#include "engine/core/Time.h"'
put src/game/economy/Gold.cpp '#include "game/frame/Send.h"'
put src/game/screens/Main.cpp '#include "game/economy/Gold.h"'
bash "$check" "$tree" >/dev/null || { echo "a tree that keeps the order was refused"; exit 1; }

put src/game/frame/Timer.cpp '#include "game/economy/Gold.h"'
put src/engine/ui/Button.cpp '#include "game/screens/Main.h"'
put src/engine/ui/Image.cpp '#include <SDL2/SDL_image.h>'
put src/game/gadgets/Thing.cpp '#include "game/frame/Send.h"'
status=0
out="$(bash "$check" "$tree" 2>&1)" || status=$?
[ "$status" -eq 1 ] || { echo "expected exit 1, got $status: $out"; exit 1; }
for expected in \
  "src/game/frame/Timer.cpp:1: game/frame includes game/economy/Gold.h, a layer above it" \
  "src/engine/ui/Button.cpp:1: the engine includes the game (game/screens/Main.h)" \
  "src/engine/ui/Image.cpp:1: includes SDL2/SDL_image.h" \
  "src/game/gadgets/Thing.cpp:1: game/gadgets is not in the layer order" \
  "4 include line(s) break the layer order"; do
  grep -qF "$expected" <<<"$out" || { echo "missing: $expected"; echo "$out"; exit 1; }
done
echo "layer check: ok"
