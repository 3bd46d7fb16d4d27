#!/usr/bin/env bash
# The hack against its floor, on an X server of its own:
#   bench/hack_floor.sh [BUILD_DIR]
# For each size (VITRASCOPE_FLOOR_SIZES, "1920x1080 3840x2160"), on a fresh
# Xvfb of that size, in turns (VITRASCOPE_FLOOR_TURNS, 3), over the same
# window each (VITRASCOPE_FLOOR_SECONDS, 10, after a second's start):
# Each program starts from the made-up desktop shown as the root's
# wallpaper.
#  - vitramelt at its defaults in its own window (the screen's size): its
#    CPU (user + system) plus the X server's, its presents a second
#    (VITRASCOPE_HACK_STATS) and its peak resident memory (VmHWM);
#  - the floor: vitrascope-hack-bare-put, the whole screen put through
#    MIT-SHM and synced at the hack's present rate of the same turn;
#  - XScreenSaver's decayscreen on the root, the same size, when installed.
# Prints the medians' ratios (goals: hack <= 1.2 x the floor at 1920x1080,
# <= 1.0 x at 3840x2160) and the peak memory against the picture (24 bits a
# pixel) plus one surface (32 bits), goal: at most 16 MiB above.
# VITRASCOPE_FLOOR_BASELINE names another build's vitramelt (an earlier
# one, say), measured in the same turns and set beside the bare put too.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build}" && pwd)"
hack="$build/hack/vitramelt"
bare="$build/bench/vitrascope-hack-bare-put"
decay="${VITRASCOPE_DECAYSCREEN:-/usr/libexec/xscreensaver/decayscreen}"
sizes="${VITRASCOPE_FLOOR_SIZES:-1920x1080 3840x2160}"
seconds="${VITRASCOPE_FLOOR_SECONDS:-10}"
turns="${VITRASCOPE_FLOOR_TURNS:-3}"
for binary in "$hack" "$bare"; do
  [ -x "$binary" ] || { echo "hack_floor: $binary is missing (build first)" >&2; exit 1; }
done

if [ -z "${VITRASCOPE_FLOOR_SERVER:-}" ]; then
  for size in $sizes; do
    VITRASCOPE_FLOOR_SERVER="$size" "$root/tests/e2e/with-xvfb.sh" -s "${size}x24" -- \
      "$0" "$build"
  done
  exit 0
fi
size="$VITRASCOPE_FLOOR_SERVER"
server="$VITRASCOPE_XVFB_PID"

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrascope-hack-floor.XXXXXX")"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export VITRASCOPE_REGISTRY="$work/registry.sqlite"
export HOME="$work"
unset XSCREENSAVER_WINDOW VITRASCOPE_BACKEND

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME COMMAND...: appends "NAME client_ticks server_ticks peak_kib"
# to $work/runs.txt; the command's stderr goes to $work/NAME.err.
measure() {
  local name="$1"
  shift
  "$@" 2>"$work/$name.err" &
  pid=$!
  sleep 1
  local client server_before
  client="$(cpu_ticks "$pid")"
  server_before="$(cpu_ticks "$server")"
  sleep "$seconds"
  local peak
  peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
  echo "$name $(($(cpu_ticks "$pid") - client)) $(($(cpu_ticks "$server") - server_before)) $peak" \
    >>"$work/runs.txt"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

: >"$work/runs.txt"
: >"$work/rates.txt"
for turn in $(seq "$turns"); do
  # Every program starts from the same desktop: the made-up one as the
  # root's wallpaper (the bare put leaves its own image there).
  "$bare" --wallpaper
  measure hack env VITRASCOPE_HACK_STATS=1 "$hack"
  rate="$(sed -n 's/.*presents=\([0-9]*\) seconds=\([0-9.]*\).*/\1 \2/p' "$work/hack.err" |
    awk '{ printf "%.2f\n", $1 / $2 }')"
  [ -n "$rate" ] || { cat "$work/hack.err" >&2; exit 1; }
  echo "$rate" >>"$work/rates.txt"
  measure bare "$bare" "$rate"
  if [ -n "${VITRASCOPE_FLOOR_BASELINE:-}" ]; then
    "$bare" --wallpaper
    measure baseline "$VITRASCOPE_FLOOR_BASELINE"
  fi
  if [ -x "$decay" ]; then
    "$bare" --wallpaper
    measure decayscreen "$decay" -root
  fi
done

python3 - "$work/runs.txt" "$work/rates.txt" "$size" "$(getconf CLK_TCK)" "$seconds" <<'PY'
import statistics, sys
runs_file, rates_file, size = sys.argv[1], sys.argv[2], sys.argv[3]
ticks, seconds = float(sys.argv[4]), float(sys.argv[5])
width, height = (int(v) for v in size.split("x"))
runs = {}
for line in open(runs_file):
    name, client, server, peak = line.split()
    runs.setdefault(name, []).append((float(client), float(server), float(peak)))
def share(name): return statistics.median(100 * (c + s) / ticks / seconds for c, s, _ in runs[name])
def part(name, i): return statistics.median(100 * r[i] / ticks / seconds for r in runs[name])
rate = statistics.median(float(l) for l in open(rates_file))
hack, bare = share("hack"), share("bare")
goal = 1.0 if width * height >= 3840 * 2160 else 1.2
print(f"hack floor at {size}, {len(runs['hack'])} turns of {seconds:.0f} s (medians):")
print(f"  vitramelt (own window, defaults, {rate:.1f} presents/s): client {part('hack', 0):.1f} % "
      f"+ X server {part('hack', 1):.1f} % of a core")
print(f"  bare full put at {rate:.1f}/s: client {part('bare', 0):.1f} % + X server "
      f"{part('bare', 1):.1f} %")
print(f"  hack / bare put: {hack / bare:.2f} x (goal <= {goal} x: "
      f"{'ok' if hack / bare <= goal else 'OVER'})")
if "baseline" in runs:
    base = share("baseline")
    print(f"  baseline vitramelt (VITRASCOPE_FLOOR_BASELINE): client {part('baseline', 0):.1f} % "
          f"+ X server {part('baseline', 1):.1f} %: {base / bare:.2f} x the bare put; "
          f"hack / baseline: {hack / base:.2f} x; its peak RSS "
          f"{statistics.median(p for _, _, p in runs['baseline']) / 1024:.1f} MiB")
if "decayscreen" in runs:
    decay = share("decayscreen")
    print(f"  decayscreen -root: client {part('decayscreen', 0):.1f} % + X server "
          f"{part('decayscreen', 1):.1f} %; hack / decayscreen: {hack / decay:.2f} x")
else:
    print("  decayscreen: not installed")
picture = ((3 * width + 3) // 4 * 4) * height
surface = 4 * width * height
floor_kib = (picture + surface) / 1024
peak = statistics.median(p for _, _, p in runs["hack"])
print(f"  hack peak RSS {peak / 1024:.1f} MiB against picture + one surface "
      f"{floor_kib / 1024:.1f} MiB: {peak / floor_kib:.2f} x, {(peak - floor_kib) / 1024:+.1f} MiB "
      f"(goal <= +16 MiB: {'ok' if peak - floor_kib <= 16 * 1024 else 'OVER'})")
PY
