#!/usr/bin/env bash
# The settings dialog on GNOME: `vitrascope /c` in a Wayland session opens
# its dialog over GNOME Shell's Xwayland, and Escape closes it.
set -euo pipefail
. "$(dirname "$0")/gnome.sh"
need_tools xdotool

start_gnome 800x600
deadline=$((SECONDS + 20))
until [ -n "$(ls /tmp/.X11-unix 2>/dev/null)" ]; do
  [ $SECONDS -lt $deadline ] || fail "GNOME Shell offers no Xwayland"
  sleep 0.1
done
DISPLAY=":$(ls /tmp/.X11-unix | head -n1 | tr -dc 0-9)"
export DISPLAY
auth="$(ls "$work/run"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1 || true)"
[ -z "$auth" ] || export XAUTHORITY="$auth"
as_user "$saver" /c >"$work/dialog.log" 2>&1 &
dialog_pid=$!
pids+=("$dialog_pid")
window=""
for _ in $(seq 200); do
  window="$(as_user xdotool search --name '^Configurations$' 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  kill -0 "$dialog_pid" 2>/dev/null || fail "the dialog ended: $(cat "$work/dialog.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no dialog appeared: $(cat "$work/dialog.log")"
sleep 0.3
as_user xdotool windowactivate --sync "$window" key Escape 2>/dev/null ||
  as_user xdotool key --window "$window" Escape
wait_for_exit "$dialog_pid" 10 || fail "the dialog stayed after Escape"
echo "gnome-dialog: the settings dialog opened over Xwayland ($DISPLAY) and closed"
