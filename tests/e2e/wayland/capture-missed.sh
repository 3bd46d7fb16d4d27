#!/usr/bin/env bash
# An output the saver cannot read at its start, beside one it can: the
# covers still show, within the capture's bound (2 s), the one read melts
# its real desktop, and only the other's part of the picture is made up,
# with one line naming it. HEADLESS-2 refreshes once a minute, and its
# frame comes only with its next refresh, so not in time.
set -euo pipefail
. "$(dirname "$0")/common.sh"
frames=3
use_settings 2 3000 0

start_sway 640x480
shot desktop-HEADLESS-1 HEADLESS-1
swaymsg create_output >/dev/null || fail "sway made no output"
swaymsg -- output HEADLESS-2 mode --custom 640x480@0.016Hz position 640 0 >/dev/null ||
  fail "sway did not set up HEADLESS-2"
# The picture the saver melts: HEADLESS-1 as it shows, HEADLESS-2's part
# the made-up desktop at its size.
"$sample" --size 640x480 "$work/made-up.png" >/dev/null || fail "vitrascope-sample failed"
convert -size 1280x480 xc:black "$work/desktop-HEADLESS-1.png" -geometry +0+0 -composite \
  "$work/made-up.png" -geometry +640+0 -composite -type TrueColor "PNG24:$work/layout.png"
render_melt "$work/layout.png" "$frames" "$work/expected.png"
convert "$work/expected.png" -crop 640x480+0+0 +repage "PNG24:$work/expected-HEADLESS-1.png"

started=$SECONDS
start_saver VITRASCOPE_TEST_FRAMES="$frames"
wait_until_shown 10
shown_after=$((SECONDS - started))
# The bound, and a start on a loaded machine.
[ "$shown_after" -le 6 ] || fail "the covers showed only after $shown_after s"
lines="$(grep -c '^vitrascope: ' "$work/saver.err" || true)"
[ "$lines" = 1 ] || fail "$lines lines, not one: $(grep '^vitrascope: ' "$work/saver.err")"
grep -q "^vitrascope: .*HEADLESS-2.*no frame came.*made-up desktop there" "$work/saver.err" ||
  fail "no line says why HEADLESS-2 is made up: $(grep '^vitrascope: ' "$work/saver.err")"
# To the byte, the melt near HEADLESS-2 too, which draws on its part.
wait_for_picture "$work/expected-HEADLESS-1.png" melt-HEADLESS-1 HEADLESS-1 10
start_pointer
point move 1 0
point move 30 0
expect_exit 0
echo "capture: covers after $shown_after s at most; HEADLESS-1 melted its own desktop, HEADLESS-2's part made up, one line"
