#!/usr/bin/env bash
# The saver's figures on Wayland, on a headless sway of their own at
# 1920x1080 (the tests' harness, tests/e2e/wayland/common.sh), each beside
# a baseline measured in the same run:
#  - frame: the saver's frames a second (its stats' presented frames over
#    its run) against the compositor's bare limit, a wl_shm full-surface
#    commit loop on the same sway (vitrascope-wayland-bare-shm); the ratio
#    of their frame times (limit 1.3);
#  - CPU: the compositor's and the saver's CPU a second (user + system,
#    /proc/PID/stat), against the compositor's and the bare loop's;
#  - start: the saver's start to its first frame on the screen (its stats'
#    first_present_ms) beside the bare loop's start to its first frame;
#  - exit: from the ending move (written to the virtual pointer) to the
#    saver's exit, and the saver's own end_ms (move to covers gone); limit:
#    one bare frame + 20 ms.
#
#   bench/wayland_figures.sh [BUILD_DIR [sway|kwin|gnome]]
#
# On KWin and GNOME Shell (bench/desktop_figures.sh): the start to the first
# frame against the bare loop's on the same compositor, beside the desktop's
# capture on its own (KWin's ScreenShot2, GNOME's screenshot portal).
#
# VITRASCOPE_WAYLAND_SECONDS (3) sets each measured window,
# VITRASCOPE_BENCH_RUNS (3) the saver's runs, VITRASCOPE_WAYLAND_SIZE
# (1920x1080) the output.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build}" && pwd)"
case "${2:-sway}" in
  sway) ;;
  kwin | gnome) exec "$here/desktop_figures.sh" "$build" "$2" ;;
  *) echo "wayland_figures: sway, kwin or gnome, not $2" >&2; exit 2 ;;
esac
bare="$build/bench/vitrascope-wayland-bare-shm"
size="${VITRASCOPE_WAYLAND_SIZE:-1920x1080}"
seconds="${VITRASCOPE_WAYLAND_SECONDS:-3}"
runs="${VITRASCOPE_BENCH_RUNS:-3}"
export VITRASCOPE_SAVER="$build/shell/vitrascope"
export VITRASCOPE_POINTER="$build/tests/vitrascope-virtual-pointer"
export VITRASCOPE_SAMPLE="$build/tools/render/vitrascope-sample"
export VITRASCOPE_RENDER="$build/tools/render/vitrascope-render"
for binary in "$bare" "$VITRASCOPE_SAVER" "$VITRASCOPE_POINTER" "$VITRASCOPE_SAMPLE"; do
  [ -x "$binary" ] || { echo "wayland_figures: not run: $binary is missing (a build with the Wayland backend)"; exit 0; }
done
for tool in sway grim swaymsg; do
  command -v "$tool" >/dev/null || { echo "wayland_figures: not run: $tool is not installed (scripts/setup.sh)"; exit 0; }
done
. "$root/tests/e2e/wayland/common.sh"

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_us() { echo "${EPOCHREALTIME/./}"; }
# cpu_share TICKS MICROSECONDS: a share of one core, in %.
cpu_share() { awk -v t="$1" -v us="$2" -v hz="$ticks" 'BEGIN { printf "%.1f", 100 * t / hz / (us / 1e6) }'; }

start_sway "$size"
start_pointer
pointer_to_middle "$size"
# The desktop with the cursor on it, as each run must leave it.
shot idle HEADLESS-1

# The baseline: the bare loop, the compositor's CPU and the loop's over the
# same window.
"$bare" "$((seconds + 1))" >"$work/bare.out" 2>"$work/bare.err" &
bare_pid=$!
pids+=("$bare_pid")
sleep 0.5
c0_sway="$(cpu_ticks "$sway_pid")"
c0_bare="$(cpu_ticks "$bare_pid")"
t0="$(now_us)"
sleep "$seconds"
c1_sway="$(cpu_ticks "$sway_pid")"
c1_bare="$(cpu_ticks "$bare_pid")"
t1="$(now_us)"
wait "$bare_pid" || { echo "wayland_figures: the bare loop failed: $(cat "$work/bare.err")" >&2; exit 1; }
bare_fps="$(awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  printf "%.1f", v["frames"] / v["seconds"] }' "$work/bare.out")"
bare_first="$(sed -n 's/.*first_frame_ms=\([0-9.]*\).*/\1/p' "$work/bare.out")"
bare_sway_cpu="$(cpu_share $((c1_sway - c0_sway)) $((t1 - t0)))"
bare_cpu="$(cpu_share $((c1_bare - c0_bare)) $((t1 - t0)))"
wait_for_picture "$work/idle.png" after HEADLESS-1

# The saver's runs, with its default settings.
: >"$work/runs"
for _ in $(seq "$runs"); do
  rm -f "$VITRASCOPE_REGISTRY"
  started="$(now_us)"
  start_saver
  wait_until_shown
  sleep 0.5
  c0_sway="$(cpu_ticks "$sway_pid")"
  c0_saver="$(cpu_ticks "$saver_pid")"
  t0="$(now_us)"
  sleep "$seconds"
  c1_sway="$(cpu_ticks "$sway_pid")"
  c1_saver="$(cpu_ticks "$saver_pid")"
  t1="$(now_us)"
  point move 1 0
  moved="$(now_us)"
  echo "move 60 0" >&5
  pointer_oks=$((pointer_oks + 1))
  wait "$saver_pid" || { echo "wayland_figures: the saver ended with $?: $(cat "$work/saver.err")" >&2; exit 1; }
  exited="$(now_us)"
  grep -q 'wayland-stats:' "$work/saver.err" || { echo "wayland_figures: no stats from the saver: $(cat "$work/saver.err")" >&2; exit 1; }
  echo "$(stat_of presented) $(stat_of first_present_ms) $(stat_of end_ms) $started $moved $exited" \
    "$(cpu_share $((c1_sway - c0_sway)) $((t1 - t0))) $(cpu_share $((c1_saver - c0_saver)) $((t1 - t0)))" \
    >>"$work/runs"
  point to $((${size%x*} / 2)) $((${size#*x} / 2)) "${size%x*}" "${size#*x}"
  wait_for_picture "$work/idle.png" after HEADLESS-1
done

awk -v bare_fps="$bare_fps" -v bare_first="$bare_first" -v bare_sway="$bare_sway_cpu" \
    -v bare_cpu="$bare_cpu" -v size="$size" -v runs="$runs" '
  function median(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    n++
    fps[n] = $1 / (($5 - $4) / 1e6 - $2 / 1e3)
    first[n] = $2; end[n] = $3; exit_ms[n] = ($6 - $5) / 1e3
    sway[n] = $7; saver[n] = $8; both[n] = $7 + $8
  }
  END {
    f = median(fps, n); frame_limit = 1000 / bare_fps + 20
    printf "\nWayland figures, headless sway (pixman) at %s, medians of %d runs\n", size, runs
    printf "%-36s %12s %12s %8s %s\n", "figure", "saver", "baseline", "ratio", "limit"
    printf "%-36s %12.1f %12.1f %8.2f %s\n", "frames a second (bare wl_shm loop)", f, bare_fps, bare_fps / f, "frame time <= 1.3 x"
    printf "%-36s %12.1f %12.1f %8.2f\n", "compositor CPU % of a core", median(sway, n), bare_sway, median(sway, n) / bare_sway
    printf "%-36s %12.1f %12.1f %8.2f\n", "saver / bare loop CPU % of a core", median(saver, n), bare_cpu, median(saver, n) / (bare_cpu > 0 ? bare_cpu : 0.1)
    printf "%-36s %12.1f %12.1f %8.2f\n", "both CPU % of a core", median(both, n), bare_sway + bare_cpu, median(both, n) / (bare_sway + bare_cpu)
    printf "%-36s %12.1f %12.1f %8.2f\n", "start to first frame, ms", median(first, n), bare_first, median(first, n) / bare_first
    printf "%-36s %12.1f %12.1f %8.2f %s\n", "ending move to exit, ms", median(exit_ms, n), frame_limit, median(exit_ms, n) / frame_limit, "<= one frame + 20 ms"
    printf "%-36s %12.1f %12.1f %8.2f\n", "ending move to covers gone (stats)", median(end, n), frame_limit, median(end, n) / frame_limit
  }' "$work/runs"
