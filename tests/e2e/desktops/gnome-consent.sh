#!/usr/bin/env bash
# GNOME Shell before its user has allowed screenshots. `vitrascope /s`
# started when nobody is there asks nothing: no dialog comes over it, the
# made-up desktop melts to the byte at once, one line says how to allow
# reading the screen, and no screenshot file is left. Then
# vitrascope-screen-consent, run while the user is there: GNOME's dialog,
# answered "Allow" with the pointer, is said to have allowed it, and the
# next saver melts the real desktop without a dialog.
set -euo pipefail
. "$(dirname "$0")/gnome.sh"
frames=6
consent="${VITRASCOPE_SCREEN_CONSENT:-}"
[ -x "$consent" ] || skip_test "vitrascope-screen-consent was not built (libsystemd-dev or libpng-dev is missing)"

start_gnome 640x480
cp "$consent" "$work/bin/vitrascope-screen-consent"
consent="$work/bin/vitrascope-screen-consent"
use_user_settings 0 5000 0
start_user_pointer
# point_at X Y: the pointer at X,Y, reached from the bottom-right corner,
# where it stops (the top-left one opens the overview).
point_at() {
  point move 5000 5000
  point move $(($1 - 639)) $(($2 - 479))
}
# Off the top bar, whose buttons light up under it.
point_at 320 240
past_the_minute
take_shot before

"$sample" --size 640x480 "$work/made-up.png" >/dev/null || fail "vitrascope-sample failed"
render_melt "$work/made-up.png" "$frames" "$work/made-up-melt.png"
started=$SECONDS
start_user_saver VITRASCOPE_TEST_FRAMES="$frames"
shown_other_than up "$work/before.png"
point move 1 0
shots_until melt "$work/made-up-melt.png" 10
[ $((SECONDS - started)) -le 5 ] || fail "the made-up desktop came after $((SECONDS - started)) s"
[ "$(grep -c . "$work/saver.err")" = 1 ] && grep -q 'run vitrascope-screen-consent once' "$work/saver.err" ||
  fail "not one line on how to allow reading the screen: $(cat "$work/saver.err")"
point move 21 0
expect_exit 0 10
leftovers="$(find "$HOME" -name '*.png')"
[ -z "$leftovers" ] || fail "screenshot files left behind: $leftovers"

# The consent step, the user there to answer.
as_user "$consent" >"$work/consent.out" 2>&1 &
consent_pid=$!
pids+=("$consent_pid")
shown_other_than dialog "$work/before.png"
point_at 442 337  # "Allow", at the bottom right of the dialog
point click
wait_for_exit "$consent_pid" 20 || fail "vitrascope-screen-consent did not end: $(cat "$work/consent.out")"
[ "$status" = 0 ] && grep -q "Reading the screen is allowed" "$work/consent.out" ||
  fail "the consent step did not say it was allowed ($status): $(cat "$work/consent.out")"
leftovers="$(find "$HOME" -name '*.png')"
[ -z "$leftovers" ] || fail "the consent step left its screenshot: $leftovers"

point_at 320 240
past_the_minute
take_shot before
render_melt "$work/before.png" "$frames" "$work/expected.png"
start_user_saver VITRASCOPE_TEST_FRAMES="$frames"
shown_other_than up "$work/before.png"
point move 1 0
shots_until melt "$work/expected.png"
[ ! -s "$work/saver.err" ] || fail "the saver said: $(cat "$work/saver.err")"
point move 21 0
expect_exit 0 10
echo "gnome-consent: unattended, no dialog and the made-up desktop at once; allowed in the consent step, then the desktop itself melts"
