#!/usr/bin/env bash
# Preview requests naming odd host windows, on the X server named by DISPLAY
# (run it under tests/e2e/with-xvfb.sh, 320x240): an id that is no window, a
# window that has gone, one that is not shown, the root window, hosts one pixel wide, partly off
# the screen or wholly off it, and a host destroyed while the preview runs.
# X errors on such ids must be handled: the saver says "Unable to find
# Scrprev window" or runs its 50 frames, and Xlib's default handler (which
# ends the program) never speaks.
#
#   preview-hosts.sh path/to/vitrascope path/to/vitrascope-x11-probe
set -euo pipefail
binary="$1"
probe="$2"
. "$(dirname "$0")/common.sh"

put_settings "$VITRASCOPE_REGISTRY" 20 6 20000 1
cases=0

# refused ID: the "Preview" box must say the window cannot be found; OK
# (Return) then ends the saver with exit code 0.
refused() {
  "$binary" /p "$1" >"$work/out.log" 2>"$work/err.log" &
  local saver=$!
  pids+=("$saver")
  [ -n "$(wait_for_window Preview 10)" ] || fail "/p $1: no \"Preview\" box; $(cat "$work/err.log")"
  sleep 0.3
  xdotool key Return
  wait_for_exit "$saver" 10 || fail "/p $1: still running after OK"
  [ "$status" -eq 0 ] || fail "/p $1: exit code $status; $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
  cases=$(( cases + 1 ))
}

# previewed ID [ACTION [FRAMES-PATTERN]]: the preview runs its frames and
# ends with 0; ACTION runs while it does.
previewed() {
  VITRASCOPE_X11_STATS=1 "$binary" /p "$1" >"$work/out.log" 2>"$work/err.log" &
  local saver=$!
  pids+=("$saver")
  if [ -n "${2:-}" ]; then $2; fi
  wait_for_exit "$saver" 60 || fail "/p $1: the preview did not end"
  [ "$status" -eq 0 ] || fail "/p $1: exit code $status; $(cat "$work/err.log")"
  # The thumbnail's present and the 50 frames'.
  grep -Eq "x11 stats: frames=${3:-51} " "$work/err.log" ||
    fail "/p $1: not the frames expected: $(cat "$work/err.log")"
  expect_no_xlib_exit "$work/err.log"
  cases=$(( cases + 1 ))
}

refused 123456789
refused 4294967295
probe_window 10 10 50 50
gone=$(( probe_id ))
kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true
sleep 0.2
refused "$gone"
# A window that exists but is not shown.
probe_window 10 10 50 50
xdotool windowunmap --sync "$probe_id"
refused "$(( probe_id ))"
kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true

previewed "$(( $(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p') ))"
for geometry in "100 50 1 120" "100 50 120 1" "-60 40 160 100" "250 180 160 100" \
                "-40 -30 400 300"; do
  # shellcheck disable=SC2086
  probe_window $geometry
  previewed "$(( probe_id ))"
  kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true
done
# Wholly off the screen (moved there once painted: it is never exposed there).
probe_window 100 100 50 40
xdotool windowmove "$probe_id" 400 300
sleep 0.2
previewed "$(( probe_id ))"
kill "$probe_pid"; wait "$probe_pid" 2>/dev/null || true

# The host destroyed while the frames run: the saver's child window goes
# with it, which ends the preview there (the window's destruction is its
# WM_DESTROY), with exit code 0. The frame under way then is not presented:
# the thumbnail and the frames before it, fewer than the 51 of a whole run.
destroy_host() {
  sleep 0.3
  kill "$probe_pid"
}
# Frames long enough that the host goes in the middle of the preview.
put_settings "$VITRASCOPE_REGISTRY" 20 6 3000000 1
probe_window 60 40 200 150
previewed "$(( probe_id ))" destroy_host "([1-9]|[1-4][0-9]|50)"
echo "preview-hosts: $cases host windows handled"
