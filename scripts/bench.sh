#!/usr/bin/env bash
# Measures Pulse Gym's speed on an optimised build and prints one table (docs/PERFORMANCE.md):
#
#   - the main screen idle in a real window, in four states (a first start with the guide, a player
#     past the guide's first steps, a day window open, the late save), each against the bare SDL
#     window program (bench/bare_window.cpp): CPU seconds per wall second, time to the first frame
#     and peak memory of both and their ratios, and the share of pixels redrawn per frame when the
#     game reports it;
#   - an hour of game time headless, on a first start and on the late save: simulated seconds per
#     wall second.
#
# Every run is pinned to the same cores, runs a fixed time, and is repeated; each run is printed,
# then the medians. Without a display the window runs go to Xvfb (with Mesa's software GL). Every
# save lives in a temporary folder that is removed at the end: the player's own save is never read
# or written.
#
#   scripts/bench.sh [--quick] [--seconds N] [--repeat N] [--headless-seconds N] [--cpus LIST] [--no-build]
#
#   --quick               a smoke run: 3 s windows, one repeat, 10 minutes of game time headless
#   --seconds N           wall seconds of each window run (default 10)
#   --repeat N            runs of each measurement (default 2)
#   --headless-seconds N  game seconds of each headless run (default 3600)
#   --cpus LIST           taskset core list for every run (default: the machine's last two cores)
#   --no-build            measure build/release as it is
#
# The same settings can come from the environment: PULSEGYM_BENCH_QUICK=1, PULSEGYM_BENCH_SECONDS,
# PULSEGYM_BENCH_REPEAT, PULSEGYM_BENCH_HEADLESS_SECONDS, PULSEGYM_BENCH_CPUS,
# PULSEGYM_BENCH_NO_BUILD=1. Needs taskset (util-linux), GNU time (/usr/bin/time, package "time")
# and, without a display, xvfb-run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }

default_cpus() {
  local n
  n=$(nproc 2>/dev/null || echo 1)
  if [ "$n" -ge 4 ]; then echo "$((n - 2)),$((n - 1))"; else echo 0; fi
}

quick=${PULSEGYM_BENCH_QUICK:-0}
seconds=${PULSEGYM_BENCH_SECONDS:-}
repeat=${PULSEGYM_BENCH_REPEAT:-}
headless_seconds=${PULSEGYM_BENCH_HEADLESS_SECONDS:-}
cpus=${PULSEGYM_BENCH_CPUS:-$(default_cpus)}
no_build=${PULSEGYM_BENCH_NO_BUILD:-0}
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --repeat) repeat=${2:?--repeat needs a number}; shift ;;
    --headless-seconds) headless_seconds=${2:?--headless-seconds needs a number}; shift ;;
    --cpus) cpus=${2:?--cpus needs a core list}; shift ;;
    --no-build) no_build=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ "$quick" = 1 ]; then
  seconds=${seconds:-3} repeat=${repeat:-1} headless_seconds=${headless_seconds:-600}
fi
seconds=${seconds:-10} repeat=${repeat:-2} headless_seconds=${headless_seconds:-3600}
for n in "$seconds" "$repeat" "$headless_seconds"; do
  [[ $n =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "bench: $n is no number" >&2; exit 2; }
done
[ "$repeat" -ge 1 ] 2>/dev/null || { echo "bench: --repeat needs a whole number from 1" >&2; exit 2; }
for tool in taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (packages util-linux, time)" >&2; exit 1; }
done
taskset -c "$cpus" true 2>/dev/null || { echo "bench: cannot pin to cores \"$cpus\" (--cpus)" >&2; exit 1; }

build=$root/build/release
game=$build/pulsegym
bare=$build/bench/pulsegym_bare_window
late_maker=$build/bench/pulsegym_late_save

# The build runs on every core it likes; only the measurements are pinned.
if [ "${PULSEGYM_BENCH_INNER:-0}" != 1 ]; then
  if [ "$no_build" != 1 ]; then
    echo "bench: building the release preset"
    cmake --preset release -DPULSEGYM_BENCH=ON >/dev/null
    cmake --build build/release -j 4 --target pulsegym pulsegym_bare_window pulsegym_late_save >/dev/null
  fi
  # Without a display, the measurements play on a virtual one, whose server is pinned with them.
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "bench: no display and no xvfb-run (package xvfb)" >&2; exit 1; }
    export PULSEGYM_BENCH_INNER=1 PULSEGYM_BENCH_XVFB=1 PULSEGYM_BENCH_CPUS=$cpus
    exec taskset -c "$cpus" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "${args[@]}" --no-build
  fi
fi
for program in "$game" "$bare" "$late_maker"; do
  [ -x "$program" ] || { echo "bench: $program is missing; build the release preset" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsegym-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
# A run that forgot --data-dir would still land here, never in the player's folder.
export XDG_DATA_HOME=$work/xdg
mkdir -p "$work/results" "$work/runs"
resources=$root/resources

fail() {  # fail WHAT OUTPUT_PREFIX
  echo "bench: $1 failed; its output:" >&2
  tail -n 20 "$2.stdout" "$2.stderr" >&2 2>/dev/null || true
  exit 1
}

# measure OUTPUT_PREFIX COMMAND...: runs COMMAND pinned, with its wall time, CPU times and peak
# memory in OUTPUT_PREFIX.time ("wall user system maxrss_kb").
measure() {
  local out=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$out.time" taskset -c "$cpus" "$@" >"$out.stdout" 2>"$out.stderr"
}

time_field() { tail -n 1 "$1.time" | awk -v f="$2" '{print $f}'; }
cpu_per_wall() { tail -n 1 "$1.time" | awk '{ printf "%.3f", ($1 > 0 ? ($2 + $3) / $1 : 0) }'; }
rss_mb() { tail -n 1 "$1.time" | awk '{ printf "%.1f", $4 / 1024 }'; }
first_frame() {
  local value
  value=$(sed -n 's/^timing: first frame after \([0-9.]*\) s.*/\1/p' "$1.stdout" | head -n 1)
  echo "${value:-n/a}"
}
# "mean worst" of the pixel-share line, or nothing when the game does not print it.
pixels() {
  sed -n 's/^timing: pixels redrawn per frame: mean \([0-9.]*\) %, worst \([0-9.]*\) %.*/\1 \2/p' "$1.stdout" |
    head -n 1
}
renderer_of() { grep -o 'renderer [A-Za-z0-9_ -]*' "$1.stderr" | head -n 1 | sed 's/^renderer //' || true; }

record() { echo "$3" >>"$work/results/$1.$2"; }  # record CASE METRIC VALUE

median() {  # median CASE METRIC DECIMALS
  local file=$work/results/$1.$2
  [ -s "$file" ] || { echo n/a; return; }
  { grep -v '^n/a$' "$file" || true; } | sort -g | awk -v d="$3" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "n/a"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.*f\n", d, m
    }'
}

ratio() {  # ratio A B: A / B, or n/a
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b + 0 == 0) print "n/a"; else printf "%.2f\n", a / b }'
}

# prepare CASE DIR: the save a window run of CASE starts from, made just before the run, so that no
# time away has passed (which would bring the offline earnings window).
prepare() {
  local name=$1 dir=$2
  rm -rf "$dir"
  case $name in
    fresh) mkdir -p "$dir" ;;
    past_guide | day_window)
      if ! "$game" --headless --fresh --script "bench/$name.script" --data-dir "$dir" --resources "$resources" \
          >"$dir.prepare.stdout" 2>"$dir.prepare.stderr"; then
        fail "preparing the $name save (bench/$name.script)" "$dir.prepare"
      fi
      ;;
    late)
      "$late_maker" --data-dir "$dir" --resources "$resources" >"$dir.prepare.stdout" 2>"$dir.prepare.stderr" ||
        fail "making the late save" "$dir.prepare"
      ;;
  esac
}

window_cases=(fresh past_guide day_window late)
declare -A case_title=(
  [fresh]="fresh, guide on screen"
  [past_guide]="past the guide, training"
  [day_window]="day window open"
  [late]="late save, 4 people"
)

window_run() {  # window_run CASE RUN
  local name=$1 run=$2 dir=$work/runs/$1-$2 out=$work/runs/$1-$2
  local fresh=()
  [ "$name" = fresh ] && fresh=(--fresh)
  prepare "$name" "$dir"
  measure "$out.game" "$game" "${fresh[@]}" --data-dir "$dir" --resources "$resources" --seconds "$seconds" \
    --timing || fail "pulsegym in a window ($name, run $run)" "$out.game"
  measure "$out.bare" "$bare" --seconds "$seconds" || fail "the bare window program" "$out.bare"
  local game_cpu bare_cpu game_first bare_first game_rss bare_rss px
  game_cpu=$(cpu_per_wall "$out.game") bare_cpu=$(cpu_per_wall "$out.bare")
  game_first=$(first_frame "$out.game") bare_first=$(first_frame "$out.bare")
  game_rss=$(rss_mb "$out.game") bare_rss=$(rss_mb "$out.bare")
  px=$(pixels "$out.game")
  record "$name" game_cpu "$game_cpu"
  record "$name" bare_cpu "$bare_cpu"
  record "$name" game_first "$game_first"
  record "$name" bare_first "$bare_first"
  record "$name" game_rss "$game_rss"
  record "$name" bare_rss "$bare_rss"
  if [ -n "$px" ]; then
    record "$name" px_mean "${px% *}"
    record "$name" px_worst "${px#* }"
  fi
  [ -s "$work/results/renderer" ] || renderer_of "$out.game" >"$work/results/renderer"
  [ -s "$work/results/bare_renderer" ] || renderer_of "$out.bare" >"$work/results/bare_renderer"
  printf '  %-26s run %d  pulsegym: cpu %s s/s, first frame %s s, rss %s MB, pixels %s | bare: cpu %s s/s, first frame %s s, rss %s MB\n' \
    "${case_title[$name]}" "$run" "$game_cpu" "$game_first" "$game_rss" \
    "$([ -n "$px" ] && echo "mean ${px% *} %, worst ${px#* } %" || echo n/a)" \
    "$bare_cpu" "$bare_first" "$bare_rss"
}

headless_cases=(fresh late)
headless_run() {  # headless_run CASE RUN
  local name=$1 run=$2 dir=$work/runs/headless-$1-$2 out=$work/runs/headless-$1-$2
  local fresh=()
  if [ "$name" = fresh ]; then
    fresh=(--fresh)
    mkdir -p "$dir"
  else
    prepare late "$dir"
  fi
  measure "$out" "$game" --headless "${fresh[@]}" --data-dir "$dir" --resources "$resources" \
    --seconds "$headless_seconds" || fail "pulsegym --headless ($name, run $run)" "$out"
  local wall speed cpu
  wall=$(time_field "$out" 1)
  cpu=$(tail -n 1 "$out.time" | awk '{ printf "%.2f", $2 + $3 }')
  speed=$(awk -v s="$headless_seconds" -v w="$wall" 'BEGIN { if (w > 0) printf "%.1f", s / w; else print "n/a" }')
  record "headless-$name" wall "$wall"
  record "headless-$name" speed "$speed"
  record "headless-$name" rss "$(rss_mb "$out")"
  record "headless-$name" cpu "$cpu"
  printf '  %-26s run %d  %s s of game time in %s s wall (%s s CPU): %s simulated s per wall s, rss %s MB\n' \
    "headless, $name" "$run" "$headless_seconds" "$wall" "$cpu" "$speed" "$(rss_mb "$out")"
}

display_kind="display $DISPLAY"
[ "${PULSEGYM_BENCH_XVFB:-0}" = 1 ] && display_kind="Xvfb $DISPLAY (pinned with the runs)"
echo "bench: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?') on $(nproc --all) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bench: every run pinned to cores $cpus; windows $seconds s each on $display_kind; $repeat run(s) each"

echo "window, main screen idle (pulsegym --seconds $seconds --timing, then the bare window for as long):"
for run in $(seq "$repeat"); do
  for name in "${window_cases[@]}"; do window_run "$name" "$run"; done
done
echo "headless, $headless_seconds s of game time (pulsegym --headless --seconds $headless_seconds):"
for run in $(seq "$repeat"); do
  for name in "${headless_cases[@]}"; do headless_run "$name" "$run"; done
done

echo
echo "Medians of $repeat run(s); window runs $seconds s, pinned to cores $cpus, renderer $(cat "$work/results/renderer" 2>/dev/null || echo '?') (bare: $(cat "$work/results/bare_renderer" 2>/dev/null || echo '?'))."
echo "CPU = CPU seconds per wall second (user + system, whole run); first = program start to first frame shown; RSS = peak."
echo "Headless CPU = user + system seconds of the run: wall minus CPU is time spent waiting, mostly for the disk to confirm saves."
echo
printf '| %-26s | %8s | %8s | %5s | %10s | %10s | %5s | %8s | %8s | %5s | %-20s |\n' \
  "window, main screen idle" "CPU game" "CPU bare" "ratio" "first game" "first bare" "ratio" \
  "RSS game" "RSS bare" "ratio" "pixels redrawn/frame"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..28})" "----------" "----------" "-------" \
  "------------" "------------" "-------" "----------" "----------" "-------" "----------------------"
for name in "${window_cases[@]}"; do
  gc=$(median "$name" game_cpu 3) bc=$(median "$name" bare_cpu 3)
  gf=$(median "$name" game_first 3) bf=$(median "$name" bare_first 3)
  gr=$(median "$name" game_rss 1) br=$(median "$name" bare_rss 1)
  pm=$(median "$name" px_mean 1) pw=$(median "$name" px_worst 1)
  px=n/a
  [ "$pm" != n/a ] && px="mean $pm %, worst $pw %"
  printf '| %-26s | %8s | %8s | %5s | %8s s | %8s s | %5s | %5s MB | %5s MB | %5s | %-20s |\n' \
    "${case_title[$name]}" "$gc" "$bc" "$(ratio "$gc" "$bc")" "$gf" "$bf" "$(ratio "$gf" "$bf")" \
    "$gr" "$br" "$(ratio "$gr" "$br")" "$px"
done
echo
printf '| %-26s | %12s | %10s | %22s | %8s |\n' "headless, $headless_seconds s game time" "wall" "CPU" "simulated s per wall s" "RSS"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..28})" "--------------" "------------" "------------------------" "----------"
for name in "${headless_cases[@]}"; do
  printf '| %-26s | %10s s | %8s s | %22s | %5s MB |\n' "$([ "$name" = fresh ] && echo "fresh game" || echo "late save, 4 people")" \
    "$(median "headless-$name" wall 2)" "$(median "headless-$name" cpu 2)" "$(median "headless-$name" speed 1)" \
    "$(median "headless-$name" rss 1)"
done
