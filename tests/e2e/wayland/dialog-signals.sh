#!/usr/bin/env bash
# The settings dialog (FLTK over the X display, DISPLAY) while the Wayland
# backend runs the program: SIGTERM and SIGINT end it as they end any
# program, though the saver's run catches them for its own ending. Run by
# tests/e2e/with-xvfb.sh, which gives DISPLAY.
set -euo pipefail
x_display="${DISPLAY:?run by with-xvfb.sh}"
. "$(dirname "$0")/common.sh"
need_tools xdotool

start_sway 640x480
for signal in TERM INT; do
  # A script's background job starts with SIGINT ignored; a terminal's
  # program does not.
  env --default-signal=INT DISPLAY="$x_display" VITRASCOPE_BACKEND=wayland "$saver" /c \
    >"$work/dialog.out" 2>"$work/dialog.err" &
  dialog_pid=$!
  pids+=("$dialog_pid")
  deadline=$((SECONDS + 15))
  until DISPLAY="$x_display" xdotool search --onlyvisible --name . >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "the dialog never showed: $(cat "$work/dialog.err")"
    kill -0 "$dialog_pid" 2>/dev/null || fail "the program ended without a dialog: $(cat "$work/dialog.err")"
    sleep 0.05
  done
  kill -"$signal" "$dialog_pid"
  wait_for_exit "$dialog_pid" 5 || fail "SIG$signal did not end the dialog"
  number="$(kill -l "$signal")"
  [ "$status" -eq $((128 + number)) ] || fail "SIG$signal ended it with $status, not $((128 + number))"
done
echo "dialog: SIGTERM and SIGINT ended it as any program"
