#!/usr/bin/env bash
# Frames of 2^31 - 1 steps (the most the dialog accepts), each one many
# seconds long: whatever ends the run must still end it within a second of
# happening, in the middle of such a frame. Each round on a server of its own:
# a 21-pixel mouse move ends /s (exit 0), the X server killed ends it with
# one line on stderr (exit 1), a preview's host window that goes ends the
# preview (exit 0), and closing the debug window ends debug mode (exit 0).
#
#   long-frames.sh path/to/vitrascope path/to/vitrascope-x11-probe path/to/vitrascope-preview-tool
set -euo pipefail
binary="$1"
probe="$2"
closer="$3"
. "$(dirname "$0")/common.sh"

put_settings "$VITRASCOPE_REGISTRY" 20 0 2147483647 0

# start_saver MODE [ARGS...]: the saver on a fresh server, the pointer at
# (100, 100) when it starts; sets `saver`, and `window` to its window (for
# the modes that show one), then waits until it is well into its first frame.
start_saver() {
  start_xvfb 320x240x24
  xdotool mousemove 100 100
  "$binary" "$@" >"$work/out.log" 2>"$work/err.log" &
  saver=$!
  pids+=("$saver")
  window=""
  if [ "$1" != /p ]; then
    window="$(wait_for_window Vitrascope 10)"
    [ -n "$window" ] || fail "$1: no window \"Vitrascope\"; $(cat "$work/err.log")"
  fi
  sleep 0.5
  kill -0 "$saver" 2>/dev/null || fail "$1: ended by itself; $(cat "$work/err.log")"
}

# ends_within_a_second WHAT CODE: the saver ended within a second of
# `started` (date +%s%N) with exit code CODE.
ends_within_a_second() {
  wait_for_exit "$saver" 10 || fail "$1: still running 10 s later"
  local elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
  [ "$status" -eq "$2" ] || fail "$1: exit code $status; $(cat "$work/err.log")"
  [ "$elapsed" -le 1000 ] || fail "$1: took $elapsed ms to end"
  echo "long-frames: $1: exit $status in $elapsed ms"
}

start_saver /s
started=$(date +%s%N)
xdotool mousemove 121 100
ends_within_a_second "/s, a 21-pixel move" 0
[ ! -s "$work/err.log" ] || fail "/s wrote to stderr: $(cat "$work/err.log")"
stop_xvfb

start_saver /s
started=$(date +%s%N)
kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
ends_within_a_second "/s, the X server killed" 1
expect_one_line "lost the X display"

start_xvfb 320x240x24
probe_window 40 30 160 120
host_pid="$probe_pid"
host="$(( probe_id ))"
host_display="$DISPLAY"
xdotool mousemove 100 100
"$binary" /p "$host" >"$work/out.log" 2>"$work/err.log" &
saver=$!
pids+=("$saver")
sleep 1
kill -0 "$saver" 2>/dev/null || fail "/p: ended by itself; $(cat "$work/err.log")"
started=$(date +%s%N)
# The host's client goes, and the server destroys the host with our window in it.
kill -9 "$host_pid"
ends_within_a_second "/p, the host window gone" 0
[ "$DISPLAY" = "$host_display" ] && stop_xvfb

start_saver debug
started=$(date +%s%N)
"$closer" close "$window"
ends_within_a_second "debug, the window closed" 0
stop_xvfb
