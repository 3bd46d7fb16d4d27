#!/usr/bin/env bash
# vitrascope-idle on a headless GNOME Shell: off, it says so and ends;
# with no session bus, or no idle monitor on it, one line says which. With
# an idle time of 3 s it starts the saver after that idle time, not before;
# activity the saver keeps (a small move) starts no second saver; once a
# 21 px move has ended it, the saver comes again after the next idle time.
set -euo pipefail
. "$(dirname "$0")/gnome.sh"
idle="${VITRASCOPE_IDLE:-}"
[ -x "$idle" ] || skip_test "vitrascope-idle was not built (libsystemd-dev is missing)"

start_gnome 640x480
cp "$idle" "$work/bin/vitrascope-idle"
idle="$work/bin/vitrascope-idle"
use_user_settings 0 200 0

# one_line_on WORDS ENV...: the starter, run so, ends with 1 and one line.
one_line_on() {
  local words="$1"
  shift
  if as_user env "$@" "$idle" >"$work/idle.out" 2>"$work/idle.err"; then
    fail "the starter ran with $*"
  fi
  [ "$(grep -c . "$work/idle.err")" = 1 ] && grep -q "$words" "$work/idle.err" ||
    fail "not one line on \"$words\": $(cat "$work/idle.out" "$work/idle.err")"
}
as_user "$idle" >"$work/idle.out" 2>&1 || fail "the starter, off, failed: $(cat "$work/idle.out")"
grep -q "off; to start the saver on idle, write the idle time in seconds to $HOME/.config/vitrascope/idle" \
  "$work/idle.out" || fail "the starter did not say it is off: $(cat "$work/idle.out")"
mkdir -p "$HOME/.config/vitrascope"
echo 3 >"$HOME/.config/vitrascope/idle"
give_to_nobody -R "$HOME/.config/vitrascope"
one_line_on "no session bus" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
one_line_on "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session bus" \
  DBUS_SESSION_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS"

# savers: how many `vitrascope /s` run now.
savers() { pgrep -c -x -f "$saver /s" || true; }
start_user_pointer
point move 320 240
take_shot before
as_user "$idle" >"$work/idle.out" 2>"$work/idle.err" &
idle_pid=$!
pids+=("$idle_pid")
# The watch counts from the last activity: a move now starts the 3 s.
sleep 0.5
point move 1 0
moved=$SECONDS
deadline=$((SECONDS + 15))
until [ "$(savers)" = 1 ]; do
  [ $SECONDS -lt $deadline ] || fail "no saver after 15 s idle: $(cat "$work/idle.out" "$work/idle.err")"
  kill -0 "$idle_pid" 2>/dev/null || fail "the starter ended: $(cat "$work/idle.err")"
  sleep 0.1
done
[ $((SECONDS - moved)) -ge 2 ] || fail "the saver came $((SECONDS - moved)) s after the last move"
shown_other_than up "$work/before.png"
point move 1 0  # its first position
point move 5 0  # activity the saver keeps: GNOME's idle time starts again
sleep 5
[ "$(savers)" = 1 ] || fail "$(savers) savers run after the idle time came again under the first"
point move 21 0
deadline=$((SECONDS + 10))
while [ "$(savers)" != 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "the saver did not end on a 21 px move"
  sleep 0.1
done
ended=$SECONDS
deadline=$((SECONDS + 15))
until [ "$(savers)" = 1 ]; do
  [ $SECONDS -lt $deadline ] || fail "no saver again after the next idle time: $(cat "$work/idle.err")"
  sleep 0.1
done
[ $((SECONDS - ended)) -ge 2 ] || fail "the saver came again $((SECONDS - ended)) s after it ended"
kill -0 "$idle_pid" 2>/dev/null || fail "the starter ended: $(cat "$work/idle.err")"
echo "gnome-idle: off, no bus and no monitor said; the saver after 3 s idle, one at a time, again after activity"
