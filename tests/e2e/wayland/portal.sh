#!/usr/bin/env bash
# The saver's screenshot portal client (platform/wayland/WaylandPortalScreenshot)
# against the real xdg-desktop-portal and its wlr backend on a headless
# sway: the picture it hands over is the desktop to the pixel, and the file
# the portal wrote is gone once read; with no session bus, or a bus with no
# portal on it, one line says why.
set -euo pipefail
. "$(dirname "$0")/common.sh"
shot_tool="${VITRASCOPE_PORTAL_SHOT:-}"
[ -x "$shot_tool" ] || skip_test "vitrascope-portal-shot was not built (libsystemd-dev is missing)"

hold_portal_file
start_sway 640x480
unset DBUS_SESSION_BUS_ADDRESS
expect_refusal() {
  if "$shot_tool" "$work/none.ppm" 2>"$work/refusal.err"; then fail "a picture without a portal"; fi
  [ "$(wc -l <"$work/refusal.err")" = 1 ] && grep -q "$1" "$work/refusal.err" ||
    fail "not the one line on \"$1\": $(cat "$work/refusal.err")"
}
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/nothing-here" expect_refusal "no session bus"

start_portal
# The same bus without the portal: a name nobody owns.
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
expect_refusal "no screenshot portal"
/usr/libexec/xdg-desktop-portal -r >>"$work/portal.log" 2>&1 &
pids+=($!)
sleep 0.5

# The portal's answers as the bus carries them: the file it names.
need_tools dbus-monitor
dbus-monitor --session "type='signal',interface='org.freedesktop.portal.Request'" \
  >"$work/monitor.log" 2>&1 &
pids+=($!)
sleep 0.3
"$shot_tool" "$work/portal.ppm" 2>"$work/shot.err" || fail "no picture from the portal: $(cat "$work/shot.err" "$work/portal.log")"
count="$(differing "$work/desktop.png" "$work/portal.ppm")"
[ "$count" = 0 ] || fail "the portal's picture differs from the desktop in $count pixels"
sleep 0.2
uri="$(sed -n 's/.*string "\(file:[^"]*\)".*/\1/p' "$work/monitor.log" | tail -n1)"
[ -n "$uri" ] || fail "the bus carried no answer with a file: $(cat "$work/monitor.log")"
[ ! -e "${uri#file://}" ] || fail "the portal's file ${uri#file://} was left behind"
echo "portal: the desktop to the pixel from the real portal; refusals said in one line"
