#!/usr/bin/env bash
# The hack's figures at full screen, on an X server of its own:
#   bench/hack_figures.sh [BUILD_DIR]
# For each run, vitramelt --root on a fresh 1920x1080 Xvfb (the
# made-up desktop: the root carries no screenshot), after a second's start:
#  - defaults (--delay 10000): its CPU time (user + system) over 10 s as a
#    share of one core (limit 10 %), and the X server's beside it;
#  - --delay 0: frames per second against the bare XShmPutImage limit
#    measured on the same server just before (BM_BareShmPut of
#    bench/vitrascope-bench; limit: a frame within 1.3 x a bare put), and
#    against the saver's own frame there (BM_Frame: steps and present);
#  - the time from SIGTERM to its exit (limit 100 ms).
# VITRASCOPE_HACK_SECONDS (10) sets the CPU window, VITRASCOPE_HACK_SIZE
# (1920x1080) the screen.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build}" && pwd)"
hack="$build/hack/vitramelt"
bench="$build/bench/vitrascope-bench"
size="${VITRASCOPE_HACK_SIZE:-1920x1080}"
seconds="${VITRASCOPE_HACK_SECONDS:-10}"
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
  [ "$status" = 0 ] || { echo "hack_figures: the hack ended with $status" >&2; exit 1; }
  stopped_ms="$(awk -v a="$start" -v b="$ended" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }')"
}

# 1. Defaults: CPU over the window.
"$hack" --root 2>"$work/defaults.err" &
hack_pid=$!
sleep 1
hack_before="$(cpu_ticks "$hack_pid")"
server_before="$(cpu_ticks "$server")"
sleep "$seconds"
hack_after="$(cpu_ticks "$hack_pid")"
server_after="$(cpu_ticks "$server")"
stop_hack
exit_defaults="$stopped_ms"

# 2. The bare put on this server, then --delay 0.
"$bench" --benchmark_filter='^BM_(BareShmPut|Frame)/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_out="$work/bare.json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" ||
  { cat "$work/bench.log" >&2; exit 1; }
VITRASCOPE_X11_STATS=1 "$hack" --root --delay 0 2>"$work/fast.err" &
hack_pid=$!
sleep 4
stop_hack
exit_fast="$stopped_ms"

python3 - "$work/bare.json" "$work/fast.err" "$ticks" "$seconds" \
  "$hack_before" "$hack_after" "$server_before" "$server_after" \
  "$exit_defaults" "$exit_fast" "$size" <<'PY'
import json, re, sys
bare_file, fast_file, ticks, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
hb, ha, sb, sa = (float(v) for v in sys.argv[5:9])
exit_defaults, exit_fast, size = float(sys.argv[9]), float(sys.argv[10]), sys.argv[11]
def verdict(ok): return "ok" if ok else "OVER"
hack_cpu = 100 * (ha - hb) / ticks / seconds
server_cpu = 100 * (sa - sb) / ticks / seconds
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
print(f"  --delay 0: {fps:.0f} frames/s ({frame_ms:.2f} ms a frame); bare XShmPutImage "
      f"{put_ms:.2f} ms ({1000 / put_ms:.0f}/s): {frame_ms / put_ms:.2f} x a bare put "
      f"(<= 1.3 x: {verdict(frame_ms / put_ms <= 1.3)}); the saver's own frame (BM_Frame) "
      f"{saver_frame_ms:.2f} ms: {frame_ms / saver_frame_ms:.2f} x it, "
      f"{saver_frame_ms / put_ms:.2f} x a bare put")
print(f"  SIGTERM to exit: {exit_defaults:.1f} ms (defaults), {exit_fast:.1f} ms (--delay 0) "
      f"(<= 100 ms: {verdict(max(exit_defaults, exit_fast) <= 100)})")
PY
