#!/usr/bin/env bash
# Started on idle as a user's config does it: `swayidle -w timeout 2
# 'vitrascope /s'` starts the saver after 2 s without input, the saver
# covers the desktop, and a move ends it with 0.
set -euo pipefail
. "$(dirname "$0")/common.sh"
need_tools swayidle

use_settings 0 2000 0
start_sway 640x480
start_pointer
pointer_to_middle 640x480
shot before-saver HEADLESS-1
cat >"$work/idle-command" <<CMD
echo \$\$ >"$work/idle.pid"
exec env VITRASCOPE_WAYLAND_STATS=1 "$saver" /s 2>"$work/saver.err"
CMD
started="${EPOCHREALTIME/./}"
swayidle -w timeout 2 "sh $work/idle-command; echo \$? >$work/idle.code" >"$work/swayidle.log" 2>&1 &
idle_pid=$!
pids+=("$idle_pid")

deadline=$((SECONDS + 15))
until [ -s "$work/idle.pid" ]; do
  [ $SECONDS -lt $deadline ] || fail "swayidle never started the saver: $(cat "$work/swayidle.log")"
  sleep 0.05
done
waited_ms=$(( (${EPOCHREALTIME/./} - started) / 1000 ))
[ "$waited_ms" -ge 1800 ] || fail "the saver started after $waited_ms ms, before the 2 s timeout"
while shot up HEADLESS-1 && [ "$(differing "$work/before-saver.png" "$work/up.png")" = 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "the saver never showed: $(cat "$work/saver.err")"
  sleep 0.05
done
point move 1 0
point move 25 0
deadline=$((SECONDS + 5))
until [ -s "$work/idle.code" ]; do
  [ $SECONDS -lt $deadline ] || fail "the move did not end the saver: $(cat "$work/saver.err")"
  sleep 0.05
done
[ "$(cat "$work/idle.code")" = 0 ] || fail "the saver ended with $(cat "$work/idle.code"): $(cat "$work/saver.err")"
kill "$idle_pid"
desktop_again
echo "swayidle: started after $waited_ms ms of idle, ended by a move with 0"
