#!/usr/bin/env bash
# Figures of a full-screen run (/s, default settings) on an X server of its
# own: frames per second, time from start to the first frame, and time from
# the ending mouse move to the process's exit. Each path (MIT-SHM, plain
# requests) is run several times.
#
#   bench/x11_run_figures.sh [BUILD_DIR] [WxHxDEPTH] [SECONDS] [RUNS]
#
# Defaults: build-x11, 1920x1080x24, 5 seconds per run, 3 runs per path.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build-x11}" && pwd)"
screen="${2:-1920x1080x24}"
seconds="${3:-5}"
runs="${4:-3}"

if [ -z "${VITRASCOPE_FIGURES_ON_DISPLAY:-}" ]; then
  export VITRASCOPE_FIGURES_ON_DISPLAY=1
  exec "$root/tests/e2e/with-xvfb.sh" -s "$screen" -- "$0" "$build" "$screen" "$seconds" "$runs"
fi

saver="$build/shell/vitrascope"
probe="$build/tests/vitrascope-x11-probe"
width="${screen%%x*}"
rest="${screen#*x}"
height="${rest%%x*}"
work="$(mktemp -d)"
picture=""
cleanup() {
  [ -n "$picture" ] && kill "$picture" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Default settings, never the user's own.
export VITRASCOPE_REGISTRY="$work/registry.sqlite"

now_us() { date +%s%6N; }

# Something to melt: the probe's pattern over the whole screen.
"$probe" picture 0 0 "$width" "$height" >"$work/picture.out" &
picture=$!
timeout 10 bash -c "until grep -q ready '$work/picture.out'; do sleep 0.02; done"

one_run() {  # $1: label, rest: extra environment
  local label="$1"
  shift
  xdotool mousemove 500 500
  local start end_move exited
  start="$(now_us)"
  env "$@" VITRASCOPE_X11_STATS=1 "$saver" /s 2>"$work/stderr" &
  local pid=$!
  timeout 10 bash -c "until xdotool search --onlyvisible --name '^Vitrascope\$' >/dev/null 2>&1; do sleep 0.01; done"
  sleep "$seconds"
  end_move="$(now_us)"
  xdotool mousemove 700 700
  wait "$pid"
  exited="$(now_us)"
  local stats frames first last
  stats="$(grep 'x11 stats' "$work/stderr")"
  frames="$(sed -E 's/.*frames=([0-9]+).*/\1/' <<<"$stats")"
  first="$(sed -E 's/.*first_frame_us=([0-9]+).*/\1/' <<<"$stats")"
  last="$(sed -E 's/.*last_frame_us=([0-9]+).*/\1/' <<<"$stats")"
  awk -v label="$label" -v frames="$frames" -v first="$first" -v last="$last" \
      -v start="$start" -v move="$end_move" -v exited="$exited" 'BEGIN {
    fps = (frames - 1) / ((last - first) / 1e6)
    printf "%-6s frames %6d  %7.1f fps  start->first frame %6.1f ms  move->exit %6.1f ms\n",
           label, frames, fps, (first - start) / 1e3, (exited - move) / 1e3
  }'
}

echo "screen $screen, default settings (effect 0, 5000 steps per frame), ${seconds} s per run"
for i in $(seq "$runs"); do one_run shm VITRASCOPE_X11_NO_SHM=0; done
for i in $(seq "$runs"); do one_run plain VITRASCOPE_X11_NO_SHM=1; done
