#!/usr/bin/env bash
# The real saver on X screens of one and of two pixels (servers of this
# script's own): full screen, debug and preview must run without a crash.
# On one pixel the pointer cannot move, so the system ends the run
# (SIGTERM); on two pixels a move of one pixel ends it with a threshold of 0.
#
#   tiny-screens.sh path/to/vitrascope
set -euo pipefail
binary="$1"
. "$(dirname "$0")/common.sh"

runs=0
# run_saver NAME ARGS...: starts the saver, gives it two seconds.
run_saver() {
  local name="$1"
  shift
  "$binary" "$@" >"$work/out.log" 2>"$work/err.log" &
  saver=$!
  pids+=("$saver")
  sleep 2
  kill -0 "$saver" 2>/dev/null || fail "$name $*: ended by itself ($(cat "$work/err.log"))"
  runs=$(( runs + 1 ))
}
stopped_by_term() {
  kill -TERM "$saver"
  wait_for_exit "$saver" 10 || fail "$1: SIGTERM did not end it"
  [ "$status" -eq 143 ] || fail "$1: ended with $status; $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
}

put_settings "$VITRASCOPE_REGISTRY" 0 3 5000 1

start_xvfb 1x1x24
for mode in /s /S debug; do
  run_saver 1x1 "$mode"
  stopped_by_term "1x1 $mode"
done
root=$(( $(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') ))
"$binary" /p "$root" >"$work/out.log" 2>"$work/err.log" || fail "1x1 preview: exit code $?"
expect_no_xlib_exit "$work/err.log"
runs=$(( runs + 1 ))
stop_xvfb

start_xvfb 2x2x24
for mode in /s /S; do
  # The pointer starts at (1, 1); the run ends on the move to (0, 0).
  xdotool mousemove 1 1
  [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:1 y:1" ] || fail "the pointer is not at 1,1"
  run_saver 2x2 "$mode"
  xdotool mousemove 0 0
  wait_for_exit "$saver" 10 || fail "2x2 $mode: a move of one pixel did not end it"
  [ "$status" -eq 0 ] || fail "2x2 $mode: exit code $status; $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
done
"$binary" /p "$(( $(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') ))" \
  >"$work/out.log" 2>"$work/err.log" || fail "2x2 preview: exit code $?"
expect_no_xlib_exit "$work/err.log"
runs=$(( runs + 1 ))
stop_xvfb
echo "tiny-screens: $runs runs on screens of one and two pixels"
