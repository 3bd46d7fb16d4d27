#!/usr/bin/env bash
# The real saver (/s) on the X server named by DISPLAY (run it under
# tests/e2e/with-xvfb.sh, 320x240) with settings that no dialog stores,
# written into the store with the sqlite3 tool: values of another type or
# size, and numbers at the ends of their range. Each run must behave as the
# registry and loop rules say.
#
#   odd-settings.sh path/to/vitrascope path/to/vitrascope-x11-probe
set -euo pipefail
binary="$1"
probe="$2"
. "$(dirname "$0")/common.sh"

# A desktop with something to melt: every pixel differs from its neighbours.
probe_window 0 0 320 240

runs=0
start_saver() {
  xdotool mousemove 10 10
  sleep 0.2
  "$binary" /s >"$work/out.log" 2>"$work/err.log" &
  saver=$!
  pids+=("$saver")
  [ -n "$(wait_for_window Vitrascope 10)" ] || fail "$1: no saver window; $(cat "$work/err.log")"
  runs=$(( runs + 1 ))
}
# Ends the run with a move far beyond any threshold below 300; exit code 0.
end_by_mouse() {
  xdotool mousemove 315 235
  wait_for_exit "$saver" 10 || fail "$1: did not end on the mouse"
  [ "$status" -eq 0 ] || fail "$1: exit code $status; $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
}
fresh_store() {
  rm -f "$VITRASCOPE_REGISTRY"
  put_settings "$VITRASCOPE_REGISTRY" 20 0 5000 0
}

# unchanged NAME TYPE BLOB: with that value stored, the screen stays exactly
# as it was.
unchanged() {
  fresh_store
  put_value "$VITRASCOPE_REGISTRY" "$1" "$2" "$3"
  screenshot "$work/before.ppm"
  start_saver "$1 = $3"
  sleep 1
  screenshot "$work/during.ppm"
  cmp -s "$work/before.ppm" "$work/during.ppm" || fail "$1 = $3: the picture changed"
  end_by_mouse "$1 = $3"
}
# An effect outside the list (the text "12" as its data reads as 0x3231),
# and step counts of 0 and below.
unchanged numEffect 1 "x'313200'"
unchanged nbCycles 4 "$(dword_blob -5)"
unchanged nbCycles 4 "$(dword_blob 0)"

# A one-byte threshold of 0xFF lands in the low byte of 20: 255. A move of
# 100 pixels keeps the saver, one of 305 ends it.
fresh_store
put_value "$VITRASCOPE_REGISTRY" threshold 3 "x'ff'"
start_saver "threshold 0xff"
xdotool mousemove 110 10
sleep 1
kill -0 "$saver" 2>/dev/null || fail "a move of 100 ended a threshold of 255"
xdotool mousemove 10 10
sleep 0.5
kill -0 "$saver" 2>/dev/null || fail "a move of 100 ended a threshold of 255"
end_by_mouse "threshold 0xff"

# Eight bytes do not fit: the default 5000 steps, so the picture melts.
fresh_store
put_value "$VITRASCOPE_REGISTRY" nbCycles 11 "x'0100000000000000'"
screenshot "$work/before.ppm"
start_saver "nbCycles of 8 bytes"
sleep 1
screenshot "$work/during.ppm"
! cmp -s "$work/before.ppm" "$work/during.ppm" || fail "nbCycles of 8 bytes: nothing melted"
end_by_mouse "nbCycles of 8 bytes"

# 2^31 - 1 steps a frame: a frame lasts seconds (the mouse is only seen
# between frames), and the step count must not overflow; the saver simply
# keeps running until the system ends it.
fresh_store
put_value "$VITRASCOPE_REGISTRY" nbCycles 4 "$(dword_blob 2147483647)"
start_saver "nbCycles 2^31-1"
sleep 3
kill -0 "$saver" 2>/dev/null || fail "nbCycles 2^31-1: the saver ended; $(cat "$work/err.log")"
kill -TERM "$saver"
wait_for_exit "$saver" 10 || fail "nbCycles 2^31-1: SIGTERM did not end it"
[ "$status" -eq 143 ] || fail "nbCycles 2^31-1: ended with $status, not by SIGTERM; $(cat "$work/err.log")"
echo "odd-settings: $runs runs behaved"
