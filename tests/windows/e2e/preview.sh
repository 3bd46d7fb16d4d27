# /p HANDLE inside a host window at (100, 200)-(252, 312), as the system's
# preview monitor starts it: the saver first copies its own file into the
# system directory as vitrascope.scr, then paints the shrunken
# desktop into the host's place, animates it for 50 frames and ends; the
# rest of the screen is presented as it was. Bad requests get their boxes.
source "$(dirname "$0")/common.sh"

settings_clear
cp "$VITRASCOPE_SCR" "$work/vitrascope.scr"
system_copy="$WINEPREFIX/drive_c/windows/system32/vitrascope.scr"

# bad_request EXPECTED_TEXT ARGS...: the "Preview" box, after the copy.
bad_request() {
  local expected=$1 box
  shift
  rm -f "$system_copy"
  start_in "$work" "$work/vitrascope.scr" "$@"
  box=$(probe Preview) || fail "no Preview box for $*"
  echo "$box" | grep -q -P "\\tStatic\\t-\\t$expected\$" || fail "for $*: expected \"$expected\", got: $box"
  focus Preview
  xdotool key Return
  wait_exit "$last_pid" 60 || fail "the box for $* did not end the program"
  [ "$exit_code" = 0 ] || fail "exit code $exit_code for $* (expected 0)"
  cmp -s "$work/vitrascope.scr" "$system_copy" || fail "no self-install copy before the failing preview $*"
}
bad_request "Preview mode impossible" /p:4711
bad_request "Unable to find Scrprev window" /p 0
bad_request "Unable to find Scrprev window" /p abc
bad_request "Preview mode impossible" /p 4711 extra

# The copy is of the saver's own file: another file of that name in the
# current folder (planted there) is never installed.
mkdir -p "$work/own" "$work/planted"
cp "$VITRASCOPE_SCR" "$work/own/vitrascope.scr"
printf 'planted, not the saver: 42 bytes long.....' >"$work/planted/vitrascope.scr"
rm -f "$system_copy"
start_in "$work/planted" "$work/own/vitrascope.scr" /p:4711
probe Preview >/dev/null || fail "no Preview box for the run beside a planted file"
focus Preview
xdotool key Return
wait_exit "$last_pid" 60 || fail "the box beside a planted file did not end the program"
cmp -s "$work/planted/vitrascope.scr" "$system_copy" && fail "the planted file was installed"
cmp -s "$work/own/vitrascope.scr" "$system_copy" || fail "the saver's own file was not installed"
echo "planted file left alone; the saver's own file installed"

make_picture "$work/desktop.ppm"
show_picture "$work/desktop.ppm"
# Made before the host starts, so that the loop below never reads a file
# that is not there yet.
: >"$work/host.txt"
(exec wine "$PREVIEW_HOST" 100 200 252 312 >"$work/host.txt") &
host=$!
started_pids+=("$host")
for ((tick = 0; tick < 900; tick++)); do
  handle=$(tr -d '\r' <"$work/host.txt" | head -n 1)
  [ -n "$handle" ] && break
  sleep 0.1
done
[ -n "$handle" ] || fail "the preview host printed no handle"
sleep 1
grab_screen "$work/before.ppm"

rm -f "$system_copy"
start_in "$work" "$work/vitrascope.scr" /p "$handle"
wait_exit "$last_pid" 120 >/dev/null || fail "the preview did not end after its 50 frames"
grab_screen "$work/after.ppm"
cmp -s "$work/vitrascope.scr" "$system_copy" || fail "the preview did not copy vitrascope.scr into the system directory"

convert -size 152x112 xc:'rgb(0,128,0)' -depth 8 "$work/green.ppm"
convert "$work/after.ppm" -crop 152x112+100+200 +repage "$work/after-host.ppm"
painted=$(differing_pixels "$work/green.ppm" "$work/after-host.ppm")
echo "host pixels no longer the host's green: $painted of $((152 * 112))"
[ "$painted" -gt $((152 * 112 / 2)) ] 2>/dev/null || fail "no thumbnail in the host's place ($painted pixels)"
convert "$work/before.ppm" -crop 500x300+400+400 +repage "$work/before-rest.ppm"
convert "$work/after.ppm" -crop 500x300+400+400 +repage "$work/after-rest.ppm"
rest=$(differing_pixels "$work/before-rest.ppm" "$work/after-rest.ppm")
[ "$rest" = 0 ] || fail "the screen away from the host changed in $rest pixels"
echo "PASS: copied, thumbnail painted and melted for 50 frames, rest of the screen kept"
