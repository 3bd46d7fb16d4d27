#!/usr/bin/env bash
# `vitrascope /s` on a headless GNOME Shell whose user allowed screenshots
# earlier (the answer GNOME's dialog stores): the desktop comes from the
# screenshot portal with no dialog, and while the saver runs every monitor
# is, to the byte, the melt vitrascope-render gives for what was on the
# screen, the top bar covered too; a move of 20 px keeps it, one of 21 px
# ends it and the desktop is back.
#   gnome-melt.sh MONITORS
set -euo pipefail
. "$(dirname "$0")/gnome.sh"
frames=6

start_gnome 640x480 "$1"
allow_screenshots
use_user_settings 0 5000 0
start_user_pointer
# Off the top bar, whose buttons light up under it.
point move 320 240
past_the_minute
take_shot before
start_user_saver VITRASCOPE_TEST_FRAMES="$frames"
render_melt "$work/before.png" "$frames" "$work/expected.png"
[ "$(differing "$work/before.png" "$work/expected.png")" -gt 0 ] || fail "nothing melts in $frames frames"
shown_other_than up "$work/before.png"
# The first move gives the saver its first position (Mutter enters the
# cover at the pointer's next motion).
point move 1 0
shots_until melt "$work/expected.png"
grep -q "cannot read the desktop" "$work/saver.err" &&
  fail "the desktop was not read: $(cat "$work/saver.err")"

point move 20 0
sleep 0.5
kill -0 "$saver_pid" 2>/dev/null || fail "a 20 px move ended the saver: $(cat "$work/saver.err")"
point move 21 0
expect_exit 0 10
# The desktop back, but for the top bar's first button, which GNOME draws
# another way once a fullscreen window has had the focus.
without_activities() { convert "$1" -fill black -draw "rectangle 0,0 110,30" "$2"; }
without_activities "$work/before.png" "$work/before-masked.png"
deadline=$((SECONDS + 10))
while take_shot after && without_activities "$work/after.png" "$work/after-masked.png" &&
  [ "$(differing "$work/before-masked.png" "$work/after-masked.png")" != 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "the desktop did not come back: $(differing "$work/before-masked.png" "$work/after-masked.png") pixels differ"
  sleep 0.2
done
echo "gnome-melt: $1 monitor(s) ($(identify -format %wx%h "$work/before.png") pixels), frame $frames to the byte over the top bar; 20 px kept, 21 px ended; the desktop back"
