#!/usr/bin/env bash
# Sets up the machine, builds Pulse Gym and runs every test. Exits non-zero on any failure.
#
# By default the whole suite runs twice, on the debug build and then under AddressSanitizer and
# UBSan (the asan preset), then every fuzz target runs for a short while (scripts/fuzz.sh, when
# clang with libFuzzer is installed), and then the browser build is played in headless Chromium
# (`web`: scripts/web.sh --build-only and tests/web/browser_test.py, when Emscripten, Chromium and
# chromedriver are installed). PULSEGYM_PRESET=NAME runs that one preset only (`fuzz` runs the fuzz
# targets, `web` the browser step); PULSEGYM_FUZZ_SECONDS sets the time per fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# Include lines that break the layer order fail the run before anything is built.
bash scripts/check-layers.sh

jobs="$(nproc 2>/dev/null || echo 2)"
if [ -n "${PULSEGYM_PRESET:-}" ]; then
  presets=("$PULSEGYM_PRESET")
else
  presets=(debug asan fuzz web)
fi

# The window tests need a display: without one, give them a virtual one when it can start here.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a true >/dev/null 2>&1; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

# Undefined behaviour found under the asan preset stops the test and shows where it happened. The
# leak options (tests/lsan.supp) come from CTest itself, so a plain ctest run has them too.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The browser build is built once and played in a real browser; without the tools it says so and
# goes on.
web_step() {
  local tool missing=()
  for tool in emcc chromium chromedriver python3; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "test: browser step skipped: ${missing[*]} not installed"
    return
  fi
  echo "test: preset web (the browser build in headless Chromium)"
  bash scripts/web.sh --build-only
  local status=0
  python3 tests/web/browser_test.py || status=$?
  if [ "$status" = 77 ]; then
    echo "test: browser step skipped (see the line above)"
  elif [ "$status" != 0 ]; then
    return "$status"
  fi
}

for preset in "${presets[@]}"; do
  if [ "$preset" = web ]; then
    web_step
    continue
  fi
  if [ "$preset" = fuzz ]; then
    bash scripts/fuzz.sh "${PULSEGYM_FUZZ_SECONDS:-20}"
    continue
  fi
  echo "test: preset $preset"
  cmake --preset "$preset" -DPULSEGYM_WERROR=ON >/dev/null
  cmake --build "build/$preset" -j "$jobs"
  "${run[@]}" ctest --test-dir "build/$preset" --output-on-failure -j "$jobs"
done
