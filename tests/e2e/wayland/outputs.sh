#!/usr/bin/env bash
# Several outputs, scales and transforms: every output is covered, and each shows its
# part of one melt of the whole desktop (the outputs' pictures placed by
# their positions in the layout, gaps black), to the byte at the test's
# frame count; the ending move gives each its desktop back.
#   outputs.sh two|scale2|mixed|rotated
set -euo pipefail
. "$(dirname "$0")/common.sh"
frames=5
use_settings 2 3000 0

# Each output's rectangle in the desktop picture: NAME WxH+X+Y.
case "$1" in
  two)
    start_sway 640x480
    add_output HEADLESS-2 400x600 640 0
    layout=1040x600
    outputs=("HEADLESS-1 640x480+0+0" "HEADLESS-2 400x600+640+0")
    ;;
  scale2)
    # A scale-2 output of 1280x960 pixels: the picture is its pixels.
    start_sway 1280x960 2
    layout=1280x960
    outputs=("HEADLESS-1 1280x960+0+0")
    ;;
  mixed)
    # Scales 1 and 2 side by side: each output at its logical place times
    # the largest scale, its own pixels at their own size, black around.
    start_sway 640x480
    add_output HEADLESS-2 800x600 640 0 2
    layout=2080x600
    outputs=("HEADLESS-1 640x480+0+0" "HEADLESS-2 800x600+1280+0")
    ;;
  rotated)
    # Turned a quarter: the desktop is what the user sees, 480 wide.
    start_sway 640x480
    swaymsg output HEADLESS-1 transform 90 >/dev/null || fail "sway did not turn the output"
    layout=480x640
    outputs=("HEADLESS-1 480x640+0+0")
    deadline=$((SECONDS + 10))
    until shot turned HEADLESS-1 && [ "$(identify -format '%wx%h' "$work/turned.png")" = 480x640 ]; do
      [ $SECONDS -lt $deadline ] || fail "the output never turned"
      sleep 0.1
    done
    sleep 0.5
    ;;
  *) fail "unknown case $1" ;;
esac
# Each output's desktop with no cursor on it, as the end must leave it.
for output in "${outputs[@]}"; do
  read -r name rect <<<"$output"
  shot "desktop-$name" "$name"
done
start_pointer
point to 100 100 "${layout%x*}" "${layout#*x}"
# The desktop the saver captures: each output as it is now (the cursor
# too, drawn into what screencopy reads), placed in the layout on black.
composing=(-size "$layout" xc:black)
for output in "${outputs[@]}"; do
  read -r name rect <<<"$output"
  shot "before-$name" "$name"
  composing+=("$work/before-$name.png" -geometry "+${rect#*+}" -composite)
done
convert "${composing[@]}" -type TrueColor "PNG24:$work/layout.png"
render_melt "$work/layout.png" "$frames" "$work/expected.png"

start_saver VITRASCOPE_TEST_FRAMES="$frames"
wait_until_shown
point move 1 0
for output in "${outputs[@]}"; do
  read -r name rect <<<"$output"
  convert "$work/expected.png" -crop "$rect" +repage "PNG24:$work/expected-$name.png"
  wait_for_picture "$work/expected-$name.png" "melt-$name" "$name" 10
done
point move 0 21
expect_exit 0
again=()
for output in "${outputs[@]}"; do
  read -r name rect <<<"$output"
  again+=("$name" "$work/desktop-$name.png")
done
desktop_again "${again[@]}"
echo "outputs $1: ${#outputs[@]} output(s) covered, one melt to the byte, the desktop back"
