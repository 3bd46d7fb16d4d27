#!/usr/bin/env bash
# `vitrascope /s` on a headless sway: while it runs the screen is, to the
# byte, the melt vitrascope-render gives for the desktop it captured after
# the test's frame count (VITRASCOPE_TEST_FRAMES); the ending move leaves the
# desktop as it was, with exit code 0.
#   melt.sh EFFECT CYCLES FULL
set -euo pipefail
. "$(dirname "$0")/common.sh"
frames=6

use_settings "$1" "$2" "$3"
start_sway 640x480
start_pointer
pointer_to_middle 640x480
start_saver VITRASCOPE_TEST_FRAMES="$frames"
# What the saver captured: the desktop as it was, the cursor drawn in it
# (sway draws it into what screencopy reads).
render_melt "$work/before-saver.png" "$frames" "$work/expected.png"
[ "$(differing "$work/before-saver.png" "$work/expected.png")" -gt 0 ] || fail "nothing melts in $frames frames"
wait_until_shown
# The first move gives the saver its first position, the pointer's entry
# (sway enters a surface mapped under the cursor at its next motion), and
# hides the cursor over it.
point move 1 0
wait_for_picture "$work/expected.png" melt HEADLESS-1 10
sleep 0.3
shot still HEADLESS-1
[ "$(differing "$work/expected.png" "$work/still.png")" = 0 ] || fail "the picture went on past frame $frames"
kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended by itself: $(cat "$work/saver.err")"

point move 21 0
expect_exit 0
desktop_again
[ "$(stat_of completed)" -ge "$frames" ] || fail "the stats say $(stat_of completed) frames: $(cat "$work/saver.err")"
echo "melt: frame $frames to the byte, the desktop back after a 21 px move; $(grep wayland-stats "$work/saver.err")"
