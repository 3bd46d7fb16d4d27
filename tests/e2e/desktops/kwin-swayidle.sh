#!/usr/bin/env bash
# Started on idle on a headless KWin as a KDE user's login script does it:
# `swayidle -w timeout 2 'vitrascope /s'`, with the saver found on PATH.
# swayidle starts the saver after 2 s without input, not before; the
# saver melts what was on the screen (to the byte, after the test's frame
# count); a 21 px move of KWin's fake-input pointer ends it with 0 and the
# desktop is back.
set -euo pipefail
. "$(dirname "$0")/kwin.sh"
need_tools swayidle
frames=6

start_kwin 640x480
use_user_settings 0 5000 0
render_melt "$work/desktop.png" "$frames" "$work/expected.png"
start_user_pointer
point to 100 100
# The documented line, and where the test learns the saver's end.
idle_line="vitrascope /s 2>$work/saver.err; echo \$? >$work/idle.code"
: >"$work/saver.err"
: >"$work/idle.code"
give_to_nobody "$work/saver.err" "$work/idle.code"
started="${EPOCHREALTIME/./}"
as_user env PATH="$work/bin:$PATH" VITRASCOPE_TEST_FRAMES="$frames" \
  swayidle -w timeout 2 "$idle_line" >"$work/swayidle.log" 2>&1 5>&- 6>&- &
idle_pid=$!
pids+=("$idle_pid")

deadline=$((SECONDS + 20))
until saver_pid="$(pgrep -x -f "vitrascope /s")"; do
  [ $SECONDS -lt $deadline ] || fail "swayidle never started the saver: $(cat "$work/swayidle.log")"
  kill -0 "$idle_pid" 2>/dev/null || fail "swayidle ended: $(cat "$work/swayidle.log")"
  sleep 0.05
done
waited_ms=$(((${EPOCHREALTIME/./} - started) / 1000))
[ "$waited_ms" -ge 1800 ] || fail "the saver started after $waited_ms ms, before the 2 s timeout"
shown_other_than up "$work/desktop.png"
shots_until melt "$work/expected.png"
grep -q "cannot read the desktop\|asking the screenshot portal" "$work/saver.err" &&
  fail "the desktop was not read through KWin: $(cat "$work/saver.err")"

point move 1 0 # its first position under the cover
point move 21 0
deadline=$((SECONDS + 10))
until [ -s "$work/idle.code" ]; do
  [ $SECONDS -lt $deadline ] || fail "the move did not end the saver: $(cat "$work/saver.err")"
  sleep 0.05
done
[ "$(cat "$work/idle.code")" = 0 ] || fail "the saver ended with $(cat "$work/idle.code"): $(cat "$work/saver.err")"
shots_until after "$work/desktop.png"
kill "$idle_pid"
echo "kwin-swayidle: the saver after $waited_ms ms idle, frame $frames to the byte; a 21 px move ended it with 0; the desktop back"
