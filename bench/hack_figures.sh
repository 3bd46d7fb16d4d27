#!/usr/bin/env bash
# The hack's figures at full screen, on an X server of its own:
#   bench/hack_figures.sh [BUILD_DIR]
# For each run, vitramelt --root on a fresh 1920x1080 Xvfb (the
# made-up desktop: the root carries no screenshot), after a second's start:
#  - defaults (--delay 10000): its CPU time (user + system) over 10 s as a
#    share of one core (limit 10 %), and the X server's beside it;
#  - the present pace at the defaults: the hack plus the X server's CPU with
#    presents paced to the monitor's refresh (60 a second on Xvfb, which
#    reports no rate) against the same runs with every frame presented
#    (VITRASCOPE_HACK_PACE=off, as before the pace), in turns, over the
#    same window each (goal: at most 0.7 x), and the frames (steps) a
#    second of both, which the pace leaves as they were (VITRASCOPE_HACK_STATS);
#  - --delay 0, every frame presented: frames per second against the bare
#    XShmPutImage limit measured on the same server just before
#    (BM_BareShmPut of bench/vitrascope-bench; limit: a frame within 1.3 x a
#    bare put), and against the saver's own frame there (BM_Frame: steps
#    and present);
#  - the time from SIGTERM to its end (limit 100 ms); it dies by SIGTERM.
# VITRASCOPE_HACK_SECONDS (10) sets the CPU window, VITRASCOPE_HACK_SIZE
# (1920x1080) the screen, VITRASCOPE_HACK_TURNS (2) the paced and unpaced
# runs of each. VITRASCOPE_HACK_BASELINE names another build's hack (one
# built before the pace) whose defaults run in the same turns, as "before"
# beside the switch.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build}" && pwd)"
hack="$build/hack/vitramelt"
bench="$build/bench/vitrascope-bench"
size="${VITRASCOPE_HACK_SIZE:-1920x1080}"
seconds="${VITRASCOPE_HACK_SECONDS:-10}"
turns="${VITRASCOPE_HACK_TURNS:-2}"
baseline="${VITRASCOPE_HACK_BASELINE:-}"
for binary in "$hack" "$bench"; do
  [ -x "$binary" ] || { echo "hack_figures: $binary is missing (build first)" >&2; exit 1; }
done
# The figures are taken on a server of their own, which the wrapper starts
# and stops.
if [ -z "${VITRASCOPE_HACK_FIGURES_SERVER:-}" ]; then
  VITRASCOPE_HACK_FIGURES_SERVER=1 exec "$root/tests/e2e/with-xvfb.sh" -s "${size}x24" -- \
    "$0" "$build"
fi
server="$VITRASCOPE_XVFB_PID"

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrascope-hack-bench.XXXXXX")"
hack_pid=""
cleanup() {
  [ -n "$hack_pid" ] && kill "$hack_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export VITRASCOPE_REGISTRY="$work/registry.sqlite"
unset XSCREENSAVER_WINDOW VITRASCOPE_BACKEND

ticks="$(getconf CLK_TCK)"
# User + system clock ticks of process $1 so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# stop_hack: SIGTERM; sets `stopped_ms` to the milliseconds until it has gone.
stop_hack() {
  local start status=0
  start="${EPOCHREALTIME/./}"
  kill -TERM "$hack_pid"
  wait "$hack_pid" || status=$?
  local ended="${EPOCHREALTIME/./}"
  hack_pid=""
  # 143: killed by SIGTERM, as a shell sees it (a baseline's may exit 0).
  [ "$status" = 143 ] || { [ "$status" = 0 ] && [ "${1:-}" = baseline ]; } ||
    { echo "hack_figures: the hack ended with $status" >&2; exit 1; }
  stopped_ms="$(awk -v a="$start" -v b="$ended" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }')"
}

# defaults_run NAME [ENV...]: the defaults for the window; appends "NAME
# hack_ticks server_ticks" and the hack's own counts to $work/defaults.txt,
# sets `stopped_ms`.
defaults_run() {
  local name="$1" program="$hack"
  shift
  [ "$name" = baseline ] && program="$baseline"
  env "$@" VITRASCOPE_HACK_STATS=1 "$program" --root 2>"$work/$name.err" &
  hack_pid=$!
  sleep 1
  local hack_before server_before
  hack_before="$(cpu_ticks "$hack_pid")"
  server_before="$(cpu_ticks "$server")"
  sleep "$seconds"
  echo "$name $(($(cpu_ticks "$hack_pid") - hack_before)) $(($(cpu_ticks "$server") - server_before))" \
    >>"$work/defaults.txt"
  stop_hack "$name"
  grep -o 'frames=.*' "$work/$name.err" | sed "s/^/$name /" >>"$work/counts.txt" || true
}

# 1. Defaults: CPU over the window, paced and not, in turns.
: >"$work/defaults.txt"
: >"$work/counts.txt"
for turn in $(seq "$turns"); do
  defaults_run paced
  [ "$turn" = 1 ] && exit_defaults="$stopped_ms"
  defaults_run unpaced VITRASCOPE_HACK_PACE=off
  # Its frames are counted by the backend (every one is presented).
  [ -z "$baseline" ] || defaults_run baseline VITRASCOPE_X11_STATS=1
done

# 2. The bare put on this server, then --delay 0.
"$bench" --benchmark_filter='^BM_(BareShmPut|Frame)/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_out="$work/bare.json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" ||
  { cat "$work/bench.log" >&2; exit 1; }
VITRASCOPE_HACK_PACE=off VITRASCOPE_X11_STATS=1 "$hack" --root --delay 0 2>"$work/fast.err" &
hack_pid=$!
sleep 4
stop_hack
exit_fast="$stopped_ms"

python3 - "$work/bare.json" "$work/fast.err" "$ticks" "$seconds" \
  "$work/defaults.txt" "$work/counts.txt" "$exit_defaults" "$exit_fast" "$size" <<'PY'
import json, re, sys
bare_file, fast_file, ticks, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
defaults_file, counts_file = sys.argv[5], sys.argv[6]
exit_defaults, exit_fast, size = float(sys.argv[7]), float(sys.argv[8]), sys.argv[9]
def verdict(ok): return "ok" if ok else "OVER"
def share(tick_count): return 100 * tick_count / ticks / seconds
runs = {"paced": [], "unpaced": [], "baseline": []}
for line in open(defaults_file):
    name, hack_ticks, server_ticks = line.split()
    runs[name].append((float(hack_ticks), float(server_ticks)))
counts = {"paced": [], "unpaced": [], "baseline": []}
for line in open(counts_file):
    name, rest = line.split(" ", 1)
    counts[name].append({k: float(v) for k, v in re.findall(r"(\w+)=([\d.]+)", rest)})
def mean(values): return sum(values) / len(values)
hack_cpu = share(mean([h for h, _ in runs["paced"]]))
server_cpu = share(mean([s for _, s in runs["paced"]]))
before = share(mean([h + s for h, s in runs["unpaced"]]))
after = share(mean([h + s for h, s in runs["paced"]]))
def per_second(name, key): return mean([c[key] / c["seconds"] for c in counts[name]])
frames_before, frames_after = per_second("unpaced", "frames"), per_second("paced", "frames")
presents_before, presents_after = per_second("unpaced", "presents"), per_second("paced", "presents")
refresh = mean([c["refresh_hz"] for c in counts["paced"]])
def median_ms(name):
    entry = next(b for b in json.load(open(bare_file))["benchmarks"]
                 if b.get("aggregate_name") == "median" and b["run_name"].startswith(name))
    return entry["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
put_ms = median_ms("BM_BareShmPut/")
saver_frame_ms = median_ms("BM_Frame/")
stats = open(fast_file).read()
m = {k: int(v) for k, v in re.findall(r"(frames|first_frame_us|last_frame_us)=(\d+)", stats)}
fps = (m["frames"] - 1) / ((m["last_frame_us"] - m["first_frame_us"]) / 1e6) if m.get("frames", 0) > 1 else 0
frame_ms = 1000 / fps if fps else float("inf")
print(f"hack at {size} (vitramelt --root):")
print(f"  defaults (--delay 10000): hack CPU {hack_cpu:.1f} % of a core over {seconds:.0f} s "
      f"(<= 10 %: {verdict(hack_cpu <= 10)}), X server {server_cpu:.1f} %")
print(f"  present pace at the defaults ({len(runs['paced'])} runs each, in turns): hack + X server "
      f"{after:.1f} % paced ({refresh:.0f} Hz) against {before:.1f} % with every frame presented: "
      f"{after / before:.2f} x (<= 0.7 x: {verdict(after <= 0.7 * before)}); frames (steps) "
      f"{frames_after:.1f}/s against {frames_before:.1f}/s ({frames_after / frames_before:.2f} x), "
      f"presents {presents_after:.1f}/s against {presents_before:.1f}/s")
if runs["baseline"]:
    parent = share(mean([h + s for h, s in runs["baseline"]]))
    stats = [{k: int(v) for k, v in re.findall(r"(frames|first_frame_us|last_frame_us)=(\d+)", c)}
             for c in [open(f) .read() for f in [sys.argv[6].replace("counts.txt", "baseline.err")]]]
    parent_fps = mean([(m["frames"] - 1) / ((m["last_frame_us"] - m["first_frame_us"]) / 1e6)
                       for m in stats if m.get("frames", 0) > 1] or [0])
    print(f"  against the baseline build's hack (VITRASCOPE_HACK_BASELINE), same turns: "
          f"{parent:.1f} %: {after / parent:.2f} x (<= 0.7 x: {verdict(after <= 0.7 * parent)}); "
          f"its frames {parent_fps:.1f}/s (the last run's)")
print(f"  --delay 0, every frame presented: {fps:.0f} frames/s ({frame_ms:.2f} ms a frame); bare XShmPutImage "
      f"{put_ms:.2f} ms ({1000 / put_ms:.0f}/s): {frame_ms / put_ms:.2f} x a bare put "
      f"(<= 1.3 x: {verdict(frame_ms / put_ms <= 1.3)}); the saver's own frame (BM_Frame) "
      f"{saver_frame_ms:.2f} ms: {frame_ms / saver_frame_ms:.2f} x it, "
      f"{saver_frame_ms / put_ms:.2f} x a bare put")
print(f"  SIGTERM to its end: {exit_defaults:.1f} ms (defaults), {exit_fast:.1f} ms (--delay 0) "
      f"(<= 100 ms: {verdict(max(exit_defaults, exit_fast) <= 100)})")
PY
