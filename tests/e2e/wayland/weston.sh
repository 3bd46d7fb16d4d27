#!/usr/bin/env bash
# The fullscreen fallback on a headless Weston (no layer shell, no capture
# protocol): the saver's fullscreen window covers the output, and shows, to
# the byte at the test's frame count, the melt of
#   made-up  vitrascope-sample's desktop, with no portal to ask (a line says why);
#   portal   the desktop the real screenshot portal hands over (here that
#            of a headless sway beside it, its wallpaper mirrored so that it
#            is not the made-up one).
# Weston has no seat here, so the run is ended by SIGTERM, with 0.
#   weston.sh made-up|portal
set -euo pipefail
. "$(dirname "$0")/common.sh"
frames=4
use_settings 1 4000 0

case "$1" in
  made-up)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
    "$sample" --size 640x480 "$work/source.png" >/dev/null
    ;;
  portal)
    [ -x "${VITRASCOPE_PORTAL_SHOT:-}" ] || skip_test "the portal client was not built (libsystemd-dev is missing)"
    hold_portal_file
    start_sway 640x480
    convert "$work/desktop.png" -flop "PNG24:$work/source.png"
    chmod 644 "$work/source.png"
    swaymsg output HEADLESS-1 bg "$work/source.png" stretch >/dev/null
    wait_for_picture "$work/source.png" mirrored HEADLESS-1
    start_portal
    ;;
  *) fail "unknown case $1" ;;
esac
render_melt "$work/source.png" "$frames" "$work/expected.png"
start_weston 640x480
weston_shot before
start_saver WAYLAND_DISPLAY="$weston_display" VITRASCOPE_TEST_FRAMES="$frames"
deadline=$((SECONDS + 10))
while weston_shot melt && [ "$(differing "$work/expected.png" "$work/melt.png")" != 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "Weston never showed frame $frames ($(differing "$work/expected.png" "$work/melt.png") pixels differ): $(cat "$work/saver.err")"
  kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.err")"
  sleep 0.1
done
if [ "$1" = made-up ]; then
  grep -qi "portal" "$work/saver.err" || fail "no line says why the desktop is made up: $(cat "$work/saver.err")"
fi
# As an idle daemon's resume ends it: with 0, its window gone.
kill -TERM "$saver_pid"
wait_for_exit "$saver_pid" 5 || fail "SIGTERM did not end the saver"
[ "$status" = 0 ] || fail "SIGTERM ended the saver with $status: $(cat "$work/saver.err")"
# Its close animation runs on Weston's clock: generous on a loaded machine.
deadline=$((SECONDS + 15))
while weston_shot after && [ "$(differing "$work/before.png" "$work/after.png")" != 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "Weston did not show its desktop again ($(differing "$work/before.png" "$work/after.png") pixels differ)"
  sleep 0.1
done
echo "weston $1: the output covered by frame $frames of the melt, to the byte; $(head -n1 "$work/saver.err")"
