#!/usr/bin/env bash
# The X server killed (SIGKILL) while the saver runs, in each of its modes:
# the saver must end within a second, with a clear message on stderr and a
# non-zero exit code of its own (not a signal, so no core dump), never hang.
# Starts an X server of its own for each round.
#
#   x-server-killed.sh path/to/vitrascope path/to/vitrascope-x11-probe
set -euo pipefail
binary="$1"
probe="$2"
. "$(dirname "$0")/common.sh"

# Long frames, so that a preview is still running when the server goes;
# the preview's window (an input-only child of the host) tells that it has
# reached the server.
put_settings "$VITRASCOPE_REGISTRY" 20 0 1000000 0
rounds=0
# round MODE WINDOW-NAME DELAY: kills the server DELAY seconds after the
# saver's window (named WINDOW-NAME, "-" for none) has shown.
round() {
  local mode="$1" name="$2" delay="$3"
  start_xvfb 320x240x24
  local args=("$mode")
  if [ "$mode" = /p ]; then
    probe_window 40 30 160 120
    args+=("$(( probe_id ))")
  fi
  xdotool mousemove 100 100
  "$binary" "${args[@]}" >"$work/out.log" 2>"$work/err.log" &
  local saver=$!
  pids+=("$saver")
  if [ "$name" != - ]; then
    [ -n "$(wait_for_window "$name" 10)" ] || fail "$mode: no window \"$name\"; $(cat "$work/err.log")"
  fi
  sleep "$delay"
  kill -0 "$saver" 2>/dev/null || fail "$mode: ended before the server went; $(cat "$work/err.log")"
  local start
  start=$(date +%s%N)
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  wait_for_exit "$saver" 5 || fail "$mode: still running 5 s after the server went"
  local elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$elapsed" -le 1000 ] || fail "$mode: took $elapsed ms to end"
  [ "$status" -ne 0 ] || fail "$mode: exit code 0 after losing the server"
  [ "$status" -lt 128 ] || fail "$mode: killed by signal $(( status - 128 )); $(cat "$work/err.log")"
  grep -q "lost the X display" "$work/err.log" || fail "$mode: no clear message: $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
  rounds=$(( rounds + 1 ))
  echo "x-server-killed: $mode after ${delay}s: exit $status in $elapsed ms"
}

for delay in 0.05 0.4; do
  round /s Vitrascope "$delay"
  round /S Vitrascope "$delay"
  round debug Vitrascope "$delay"
  round /p Vitrascope "$delay"
  round /c Configurations "$delay"
  round /x VITRASCOPE "$delay"
done
echo "x-server-killed: $rounds rounds passed"

# No server at all (no display named): every mode that needs one, a preview
# with a handle too, ends with the same line and exit code 1; a handle of 0
# is refused before any display is looked for.
no_display="no display to run on (is WAYLAND_DISPLAY or DISPLAY set and its server reachable?)"
for args in "/s" "/S" "debug" "/p 4711" "/c"; do
  status=0
  # shellcheck disable=SC2086 # the mode's words
  env -u DISPLAY -u WAYLAND_DISPLAY "$binary" $args >"$work/out.log" 2>"$work/err.log" || status=$?
  [ "$status" -eq 1 ] || fail "$args without a server: exit code $status, not 1"
  [ "$(cat "$work/err.log")" = "vitrascope: $no_display" ] ||
    fail "$args without a server: $(cat "$work/err.log")"
done
env -u DISPLAY -u WAYLAND_DISPLAY "$binary" /p 0 >"$work/out.log" 2>"$work/err.log" ||
  fail "/p 0 without a server: exit code $?"
grep -q "Unable to find Scrprev window" "$work/err.log" ||
  fail "/p 0 without a server: $(cat "$work/err.log")"
echo "x-server-killed: without a server, each mode said so"
