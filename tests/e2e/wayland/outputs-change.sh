#!/usr/bin/env bash
# Outputs that come and go while the saver runs on a headless sway:
#   added    an output added is covered: the pointer taken onto it, over
#            the saver's cover there, ends the run with 0 by a move;
#   removed  an output taken away is let go: the saver runs on over the
#            other, a move there ends it with 0, and that output shows its
#            desktop again.
#   outputs-change.sh added|removed
set -euo pipefail
. "$(dirname "$0")/common.sh"
use_settings 0 2000 0

keeps() {
  sleep 0.4
  kill -0 "$saver_pid" 2>/dev/null || fail "$1 ended it ($status): $(cat "$work/saver.err")"
}
case "$1" in
  added)
    start_sway 640x480
    start_pointer
    pointer_to_middle 640x480
    start_saver
    wait_until_shown
    point move 1 0
    swaymsg create_output >/dev/null || fail "sway made no output"
    swaymsg output HEADLESS-2 mode 400x300 position 640 0 >/dev/null
    keeps "an output added"
    # Onto the new output (the layout is 1040x480 now): only a cover there
    # sees the pointer. The jump may end the run already, else moves do.
    point to 840 150 1040 480
    sleep 0.3
    if kill -0 "$saver_pid" 2>/dev/null; then
      point move 1 0
      point move 25 0
    fi
    expect_exit 0
    ;;
  removed)
    start_sway 640x480
    add_output HEADLESS-2 400x300 640 0
    start_pointer
    pointer_to_middle 640x480
    start_saver
    wait_until_shown
    point move 1 0
    swaymsg output HEADLESS-2 disable >/dev/null || fail "sway kept HEADLESS-2"
    keeps "an output taken away"
    point move 5 5
    keeps "a move of 5 after the output went"
    point move 21 0
    expect_exit 0
    desktop_again
    ;;
  *) fail "unknown case $1" ;;
esac
grep -v '^wayland-stats:' "$work/saver.err" >"$work/lines" || true
[ ! -s "$work/lines" ] || fail "the saver complained: $(cat "$work/lines")"
echo "outputs-change $1: the saver followed the outputs and ended with 0"
