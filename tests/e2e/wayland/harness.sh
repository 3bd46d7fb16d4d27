#!/usr/bin/env bash
# The harness itself on a headless sway: the wallpaper shows the made-up
# desktop to the pixel, on a second output too, and the virtual pointer
# gives the seat a pointer (and the screen a cursor), takes it away and
# gives it again.
set -euo pipefail
. "$(dirname "$0")/common.sh"

start_sway 640x480

pointer_caps() { swaymsg -t get_seats -r | sed -n 's/^ *"capabilities": \([0-9]*\).*/\1/p' | head -n1; }
[ "$(pointer_caps)" = 0 ] || fail "the seat has devices before the pointer: $(pointer_caps)"
start_pointer
[ "$(pointer_caps)" = 1 ] || fail "no pointer on the seat: $(pointer_caps)"
point move 30 20
# Sway draws the cursor into what grim reads while there is a pointer, and
# hides it with the pointer: the scripts read the desktop without one.
shot with-cursor HEADLESS-1
[ "$(differing "$work/desktop.png" "$work/with-cursor.png")" != 0 ] || fail "no cursor on the screen"
point remove
[ "$(pointer_caps)" = 0 ] || fail "the pointer stayed after remove: $(pointer_caps)"
wait_for_wallpaper
point add
[ "$(pointer_caps)" = 1 ] || fail "no pointer after add: $(pointer_caps)"
stop_pointer

# One-shot use, then a second output beside the first, with its wallpaper.
"$pointer" move 5 5 >/dev/null || fail "the one-shot move failed"
add_output HEADLESS-2 320x240 640 0
wait_for_picture "$work/desktop.png" first HEADLESS-1
shot layout
[ "$(identify -format '%wx%h' "$work/layout.png")" = 960x480 ] ||
  fail "the layout is $(identify -format '%wx%h' "$work/layout.png")"
echo "harness: wallpaper to the pixel, pointer added, removed and added again, two outputs"
