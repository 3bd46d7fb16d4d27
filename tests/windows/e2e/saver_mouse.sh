# /s on the real screen: the saver window covers the screen, the desktop
# picture melts, moves of 20 pixels between two mouse moves are tolerated
# and one of 21 pixels ends the run with exit code 0 (default threshold 20).
source "$(dirname "$0")/common.sh"

settings_clear
make_picture "$work/desktop.ppm"
show_picture "$work/desktop.ppm"
xdotool mousemove 300 300
sleep 0.5

start_in "$work" "$VITRASCOPE_SCR" /s
saver=$last_pid
window=$(probe Vitrascope) || fail "no saver window"
echo "$window" | grep -q $'^window\tVITRASCOPE\t-\tVitrascope$' ||
  fail "saver window is not class VITRASCOPE titled Vitrascope: $window"
settings_key_exists || fail "the settings key was not created at start-up"

sleep 3
running "$saver" || fail "the saver ended on its own"
grab_screen "$work/melting.ppm"
changed=$(differing_pixels "$work/desktop.ppm" "$work/melting.ppm")
echo "pixels changed after 3 s: $changed"
[ "$changed" -gt 1000 ] 2>/dev/null || fail "the desktop does not melt ($changed pixels changed)"

xdotool mousemove 320 300
sleep 2
running "$saver" || fail "a move of 20 px in x ended the saver"
xdotool mousemove 320 320
sleep 2
running "$saver" || fail "a move of 20 px in y ended the saver"

xdotool mousemove 341 320
wait_exit "$saver" 60 || fail "a move of 21 px in x did not end the saver"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after the mouse ended the saver"
echo "PASS: 20 px tolerated, 21 px ends the saver (exit code 0)"
