#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, AddressSanitizer and UBSan) and runs
# each for a bounded time, starting from the shipped files. A crash or a broken check fails the run
# and leaves its input in build/fuzz/crashes/. See docs/FUZZING.md.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]      SECONDS per target (default 20); TARGET: table,
#                                              template, script, settings, prefs (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(table template script settings prefs); fi
jobs="$(nproc 2>/dev/null || echo 2)"

# Without clang and its fuzzer runtime there is nothing to build; say so and leave the rest green.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang++ with libFuzzer is not installed; the fuzz targets are skipped"
  exit 0
fi

cmake --preset fuzz -DPULSEGYM_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

seeds_of() {
  case "$1" in
    table) echo resources/refdata ;;
    template) echo resources/ui resources/Prefab ;;
    script) echo tests/scripts ;;
    settings) echo fuzz/seeds/settings ;;
    prefs) echo build/fuzz/fuzz/seeds/prefs ;;
    *) echo "fuzz: unknown target $1" >&2; return 1 ;;
  esac
}

mkdir -p build/fuzz/crashes
for target in "${targets[@]}"; do
  seeds="$(seeds_of "$target")"
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  # shellcheck disable=SC2086 # the seed folders are separate words
  "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$target-" "$corpus" $seeds 2>"build/fuzz/$target.log" ||
    { tail -n 60 "build/fuzz/$target.log"; echo "fuzz: $target failed; the input is in build/fuzz/crashes/"; exit 1; }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$target.log" | sed "s/^/fuzz: $target /"
done
