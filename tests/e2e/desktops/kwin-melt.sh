#!/usr/bin/env bash
# `vitrascope /s` on a headless KWin: the desktop read through KWin's own
# screenshot interface (each output without the cursor, at its pixels),
# and while the saver runs the screen is, to the byte, the melt
# vitrascope-render gives for what was on the screen after the test's
# frame count; a move of 20 px keeps it, one of 21 px ends it and the desktop
# is back.
#   kwin-melt.sh OUTPUTS SCALE
set -euo pipefail
. "$(dirname "$0")/kwin.sh"
frames=6
outputs="$1"
scale="$2"

start_kwin 640x480 "$outputs" "$scale"
use_user_settings 0 5000 0
start_user_pointer
point to 100 100
start_user_saver VITRASCOPE_TEST_FRAMES="$frames"
render_melt "$work/desktop.png" "$frames" "$work/expected.png"
[ "$(differing "$work/desktop.png" "$work/expected.png")" -gt 0 ] || fail "nothing melts in $frames frames"
shown_other_than up "$work/desktop.png"
shots_until melt "$work/expected.png"
grep -q "cannot read the desktop\|asking the screenshot portal" "$work/saver.err" &&
  fail "the desktop was not read through KWin: $(cat "$work/saver.err")"

# KWin enters the cover under the cursor as it maps: its first position.
point move 20 0
sleep 0.5
kill -0 "$saver_pid" 2>/dev/null || fail "a 20 px move ended the saver: $(cat "$work/saver.err")"
point move 21 0
expect_exit 0 10
shots_until after "$work/desktop.png"
echo "kwin-melt: $outputs output(s) at scale $scale ($(identify -format %wx%h "$work/desktop.png") pixels), frame $frames to the byte; 20 px kept, 21 px ended; the desktop back"
