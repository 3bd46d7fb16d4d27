#!/usr/bin/env bash
# The desktop changes size while the saver runs (RandR on the X server named
# by DISPLAY; run it under tests/e2e/with-xvfb.sh, 640x480): smaller,
# larger, eight pixels square, and back. The picture keeps its first size, every
# transfer stays within the buffer and the screen, and the run goes on to
# end normally on the mouse. A preview whose host ends up off the smaller
# screen runs its 50 frames.
#
#   desktop-resized.sh path/to/vitrascope path/to/vitrascope-x11-probe
set -euo pipefail
binary="$1"
probe="$2"
. "$(dirname "$0")/common.sh"

xrandr >/dev/null 2>&1 || fail "the X server has no RandR"
resize() {
  xrandr --fb "$1" >/dev/null 2>&1 || true
  local now
  now="$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')"
  [ "$now" = "$1" ] || fail "the screen is $now, not $1"
}

put_settings "$VITRASCOPE_REGISTRY" 20 0 5000 1
probe_window 0 0 640 480
# Near the corner, so that no smaller screen moves the pointer (which would
# end the run as any mouse move does).
xdotool mousemove 2 2
sleep 0.2
VITRASCOPE_X11_STATS=1 "$binary" /s >"$work/out.log" 2>"$work/err.log" &
saver=$!
pids+=("$saver")
[ -n "$(wait_for_window Vitrascope 10)" ] || fail "no saver window; $(cat "$work/err.log")"
sizes=(320x240 200x100 8x8 640x480 100x400 640x480)
for size in "${sizes[@]}"; do
  resize "$size"
  sleep 0.4
  kill -0 "$saver" 2>/dev/null || fail "the saver ended at $size; $(cat "$work/err.log")"
done
xdotool mousemove 400 300
wait_for_exit "$saver" 10 || fail "the saver did not end on the mouse"
[ "$status" -eq 0 ] || fail "exit code $status; $(cat "$work/err.log")"
expect_no_xlib_exit "$work/err.log"
grep -q "X error" "$work/err.log" && fail "X errors: $(cat "$work/err.log")"
echo "desktop-resized: full screen through ${#sizes[@]} sizes: $(sed -n 's/.*\(frames=[0-9]*\).*/\1/p' "$work/err.log")"

# The preview's host at the far corner, then the screen shrinks under it.
kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true
put_settings "$VITRASCOPE_REGISTRY" 20 0 200000 1
probe_window 400 300 200 150
VITRASCOPE_X11_STATS=1 "$binary" /p "$(( probe_id ))" >"$work/out.log" 2>"$work/err.log" &
saver=$!
pids+=("$saver")
sleep 0.3
resize 320x240
wait_for_exit "$saver" 60 || fail "the preview did not end"
[ "$status" -eq 0 ] || fail "preview: exit code $status; $(cat "$work/err.log")"
expect_no_xlib_exit "$work/err.log"
grep -q "x11 stats: frames=51 " "$work/err.log" || fail "preview: not 50 frames: $(cat "$work/err.log")"
resize 640x480
echo "desktop-resized: preview with its host pushed off the screen"
