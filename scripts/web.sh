#!/usr/bin/env bash
# Builds Pulse Gym for the browser into build/web/ and serves it on this machine.
#
#   scripts/web.sh                 build (libraries first: scripts/web-deps.sh), then serve on
#                                  127.0.0.1 (port 8642, or a free one when that is taken) and print
#                                  the address; Ctrl-C stops the server
#   scripts/web.sh --build-only    build and stop (tests, CI)
#   scripts/web.sh --serve-only    serve what build/web/ holds, without building
#   scripts/web.sh --port N        serve on port N
#
# The page keeps its save in the browser (IndexedDB, per address): another port is another save.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
serve=1
port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --serve-only) build=0 ;;
    --port)
      [ $# -ge 2 ] || { echo "web: --port needs a number" >&2; exit 2; }
      port="$2"
      shift
      ;;
    -h | --help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web: unknown argument: $1 (see --help)" >&2
      exit 2
      ;;
  esac
  shift
done

site=build/web
if [ "$build" = 1 ]; then
  bash scripts/web-deps.sh
  cmake --preset web >/dev/null
  cmake --build "$site" -j "${PULSEGYM_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target pulsegym
fi
for file in index.html pulsegym.js pulsegym.wasm; do
  [ -f "$site/$file" ] || { echo "web: $site/$file is missing: build first (scripts/web.sh --build-only)" >&2; exit 1; }
done
[ "$serve" = 1 ] || { echo "web: built $site/"; exit 0; }

# The browser keeps a save per address, so the same port every time keeps the same game; when it is
# taken, any free one.
if [ -z "$port" ]; then
  port="$(python3 - <<'PY'
import socket
for wanted in (8642, 0):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", wanted))
    except OSError:
        continue
    print(s.getsockname()[1])
    break
PY
)"
  [ "$port" = 8642 ] || echo "web: port 8642 is taken; this address has a save of its own"
fi
echo "web: Pulse Gym at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
