#!/usr/bin/env bash
# Ending by the mouse on a headless sway, as on X11: moves of the threshold
# (20 px by default) between two positions keep the saver, in x, in y and
# both; keys and clicks end nothing; 21 px ends it with 0. A pointer that
# goes away and comes back elsewhere starts from a new first position.
#   threshold.sh moves|readded
set -euo pipefail
. "$(dirname "$0")/common.sh"

use_settings 0 200 0
start_sway 640x480
need_tools wtype
start_pointer
pointer_to_middle 640x480
start_saver
wait_until_shown

keeps() {
  sleep 0.3
  kill -0 "$saver_pid" 2>/dev/null || fail "$1 ended it: $(cat "$work/saver.err")"
}
case "$1" in
  moves)
    # Every place lies within 20 px of every other, in x and in y: moves
    # the saver reads together, as a loaded machine may hand them over,
    # are still within the threshold.
    for move in "20 0" "-20 20" "20 0" "-20 -20" "0 20" "20 -20" "-20 0" "0 20" "0 -20"; do
      point move $move
      keeps "a move of $move"
    done
    wtype -k Escape -k Return -k space a 2>/dev/null || fail "wtype failed"
    keeps "a key"
    point click 272
    point click 273
    keeps "a click"
    point move 0 -21
    ;;
  readded)
    point remove
    keeps "the pointer going away"
    # The cursor placed 200 px off while no pointer is there: its return
    # there is a new first position, not a move.
    swaymsg seat - cursor set 520 300 >/dev/null || fail "sway did not place the cursor"
    point add
    point move 20 0
    keeps "a move of 20 after it came back 200 px away"
    point move 21 0
    ;;
  *) fail "unknown case $1" ;;
esac
expect_exit 0
desktop_again
echo "threshold $1: kept by moves of 20 px, keys and clicks; ended by 21 px with 0"
