# Two monitors, as many Windows desks have them, in three layouts: the
# secondary right of the primary, left of it (the virtual screen starts at
# a negative x) and above it (a negative y). In each, /s covers and melts
# both: after 8 frames the whole screen equals what vitrascope-render makes
# of the virtual screen's picture in 8 frames, and each monitor's pixels
# changed. Moves over the secondary count: 20 px keeps the saver, 21 px
# ends it with exit code 0. With the secondary on the left, a preview whose
# host stands on the secondary shows its thumbnail there, and a window
# opened while the preview runs stays visible throughout and after it.
#
# Each layout needs a display of its own size: an Xvfb of ours with the
# monitors set by xrandr, and Wine told to read them through Xinerama
# (UseXRandR N), in a Wine prefix of ours whose wineserver is restarted for
# each display.
source "$(dirname "$0")/common.sh"

render=${VITRASCOPE_RENDER:-}
[ -x "$render" ] || fail "VITRASCOPE_RENDER does not name the Linux build's vitrascope-render ('$render')"
command -v xrandr >/dev/null || fail "xrandr is missing"

export WINEPREFIX="$work/prefix"
export WINEARCH=win32
xvfb_pid=""
stop_display() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
}
finish() {
  stop_started
  stop_display
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

# use_display SIZE PRIMARY SECONDARY: a fresh Xvfb of SIZE (WxH) whose
# monitors are PRIMARY and SECONDARY (each WxH+X+Y on the X screen), and a
# wineserver on it.
use_display() {
  local size=$1 primary=$2 secondary=$3 tick
  stop_started
  started_pids=()
  stop_display
  Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  : >"$work/display"
  for ((tick = 0; tick < 300; tick++)); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n 1 "$work/display")"
  export E2E_SCREEN=$size
  # W/MMxH/MM+X+Y; the one on the output is the primary.
  local geometry
  geometry=$(echo "$primary" | sed -E 's#^([0-9]+)x([0-9]+)#\1/200x\2/150#')
  xrandr --setmonitor primary "$geometry" screen >/dev/null
  geometry=$(echo "$secondary" | sed -E 's#^([0-9]+)x([0-9]+)#\1/200x\2/150#')
  xrandr --setmonitor secondary "$geometry" none >/dev/null
  mkdir -p "$WINEPREFIX"
  wineserver -p
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot"; }
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null
    # The driver reads its settings when the session starts.
    wineserver -k
    wineserver -w
    wineserver -p
  fi
}

# crop_changed A B GEOMETRY: pixels that differ between A and B inside GEOMETRY.
crop_changed() {
  convert "$1" -crop "$3" +repage "$work/crop-a.ppm"
  convert "$2" -crop "$3" +repage "$work/crop-b.ppm"
  differing_pixels "$work/crop-a.ppm" "$work/crop-b.ppm"
}

# not_colour FILE GEOMETRY COLOUR: pixels inside GEOMETRY that are not COLOUR.
not_colour() {
  local width height
  read -r width height < <(echo "$2" | sed -E 's/^([0-9]+)x([0-9]+).*/\1 \2/')
  convert -size "${width}x${height}" "xc:$3" -depth 8 "$work/solid.ppm"
  convert "$1" -crop "$2" +repage "$work/crop-s.ppm"
  differing_pixels "$work/solid.ppm" "$work/crop-s.ppm"
}

frames=8

# full_screen_run NAME SIZE PRIMARY SECONDARY VIRTUAL POINTER_X POINTER_Y
# (PRIMARY and SECONDARY as WxH+X+Y on the X screen; VIRTUAL as Windows
# reports it, "x y w h"; the pointer's start on the X screen, over the
# secondary).
full_screen_run() {
  local name=$1 size=$2 primary=$3 secondary=$4 virtual=$5 px=$6 py=$7
  use_display "$size" "$primary" "$secondary"
  local layout
  layout=$(wine "$MONITOR_LAYOUT" | tr -d '\r')
  echo "$name: $(echo "$layout" | tr '\n' ';')"
  echo "$layout" | grep -qx "virtual $virtual" || fail "$name: Windows does not see the two monitors: $layout"

  settings_clear
  make_picture "$work/$name-desktop.ppm"
  show_picture "$work/$name-desktop.ppm"
  grab_screen "$work/$name-before.ppm"
  [ "$(differing_pixels "$work/$name-desktop.ppm" "$work/$name-before.ppm")" = 0 ] ||
    fail "$name: the desktop picture does not cover both monitors"
  "$render" --effect 0 --cycles 5000 --frames "$frames" \
    "$work/$name-desktop.ppm" "$work/$name-linux.ppm" >/dev/null
  xdotool mousemove "$px" "$py"
  sleep 0.5

  (cd "$work" && VITRASCOPE_TEST_FRAMES=$frames exec wine "$VITRASCOPE_SCR" /s) &
  local saver=$!
  started_pids+=("$saver")
  # Held after its frames: the screen then stays as the render drew it.
  local tick differing=unknown
  for ((tick = 0; tick < 120; tick++)); do
    sleep 1
    running "$saver" || fail "$name: the saver ended on its own"
    grab_screen "$work/$name-held.ppm"
    differing=$(differing_pixels "$work/$name-linux.ppm" "$work/$name-held.ppm")
    [ "$differing" = 0 ] && break
  done
  [ "$differing" = 0 ] ||
    fail "$name: after $frames frames the screen differs from the render in $differing pixels"
  local monitor changed
  for monitor in "$primary" "$secondary"; do
    changed=$(crop_changed "$work/$name-desktop.ppm" "$work/$name-held.ppm" "$monitor")
    [ "$changed" -gt 1000 ] 2>/dev/null || fail "$name: the monitor at $monitor melted in $changed pixels"
    echo "$name: monitor $monitor: $changed pixels melted, as the render"
  done

  xdotool mousemove $((px + 20)) "$py"
  sleep 2
  running "$saver" || fail "$name: a move of 20 px in x over the secondary ended the saver"
  xdotool mousemove $((px + 20)) $((py + 20))
  sleep 2
  running "$saver" || fail "$name: a move of 20 px in y over the secondary ended the saver"
  xdotool mousemove $((px + 41)) $((py + 20))
  wait_exit "$saver" 60 || fail "$name: a move of 21 px over the secondary did not end the saver"
  [ "$exit_code" = 0 ] || fail "$name: exit code $exit_code after the mouse ended the saver"
  hide_picture
}

# start_host NAME LEFT TOP RIGHT BOTTOM: a green PreviewHost window in
# virtual-screen coordinates; its handle goes to $handle.
start_host() {
  local name=$1 tick
  shift
  # Made before the host starts, so that the loop below never reads a file
  # that is not there yet.
  : >"$work/$name.txt"
  (exec wine "$PREVIEW_HOST" "$@" >"$work/$name.txt") &
  started_pids+=("$!")
  handle=""
  for ((tick = 0; tick < 900; tick++)); do
    handle=$(tr -d '\r' <"$work/$name.txt" | head -n 1)
    [ -n "$handle" ] && return 0
    sleep 0.1
  done
  fail "the window $name printed no handle"
}

# The preview on the left layout (virtual screen -800,0 1600x600; the X
# screen's x is Windows' x + 800): the host on the secondary, the window
# opened during the run on the primary.
preview_run() {
  local host_geometry=152x112+200+200 witness_geometry=200x150+1100+100
  settings_clear
  # Steps enough that the 50 frames last for seconds.
  setting_set nbCycles 8000000
  make_picture "$work/preview-desktop.ppm"
  show_picture "$work/preview-desktop.ppm"
  start_host host -600 200 -448 312
  local host=$handle
  sleep 1
  grab_screen "$work/preview-before.ppm"
  [ "$(not_colour "$work/preview-before.ppm" "$host_geometry" 'rgb(0,128,0)')" = 0 ] ||
    fail "the host does not show on the secondary"

  start_in "$work" "$VITRASCOPE_SCR" /p "$host"
  local preview=$last_pid tick painted=0
  for ((tick = 0; tick < 600; tick++)); do
    grab_screen "$work/preview-during.ppm"
    painted=$(not_colour "$work/preview-during.ppm" "$host_geometry" 'rgb(0,128,0)')
    [ "$painted" -gt $((152 * 112 / 2)) ] 2>/dev/null && break
    running "$preview" || break
    sleep 0.1
  done
  [ "$painted" -gt $((152 * 112 / 2)) ] 2>/dev/null ||
    fail "no thumbnail in the host's place on the secondary ($painted pixels)"
  running "$preview" || fail "the preview ended before a window could open during it"

  start_host witness 300 100 500 250
  local shown=no grabs=0 hidden
  while running "$preview"; do
    grab_screen "$work/preview-during.ppm"
    hidden=$(not_colour "$work/preview-during.ppm" "$witness_geometry" 'rgb(0,128,0)')
    if [ "$hidden" = 0 ]; then
      shown=yes
      grabs=$((grabs + 1))
    elif [ "$shown" = yes ]; then
      running "$preview" && fail "the window opened during the preview was painted over ($hidden pixels)"
    fi
    sleep 0.2
  done
  wait_exit "$preview" 60 || fail "the preview did not end"
  [ "$exit_code" = 0 ] || fail "the preview ended with exit code $exit_code"
  [ "$shown" = yes ] || fail "the window opened during the preview never showed while it ran"
  grab_screen "$work/preview-after.ppm"
  hidden=$(not_colour "$work/preview-after.ppm" "$witness_geometry" 'rgb(0,128,0)')
  [ "$hidden" = 0 ] || fail "after the preview, the window opened during it lost $hidden pixels"
  painted=$(not_colour "$work/preview-after.ppm" "$host_geometry" 'rgb(0,128,0)')
  [ "$painted" -gt $((152 * 112 / 2)) ] 2>/dev/null ||
    fail "after the preview, no thumbnail in the host ($painted pixels)"
  # The primary's right part and the secondary below the host: as before.
  local rest
  rest=$(crop_changed "$work/preview-before.ppm" "$work/preview-after.ppm" 280x600+1320+0)
  [ "$rest" = 0 ] || fail "the primary away from the window changed in $rest pixels"
  rest=$(crop_changed "$work/preview-before.ppm" "$work/preview-after.ppm" 800x280+0+320)
  [ "$rest" = 0 ] || fail "the secondary away from the host changed in $rest pixels"
  echo "preview: thumbnail on the secondary; the window opened during it seen in $grabs" \
       "screenshots while it ran and after it; the rest unchanged"
  hide_picture
}

full_screen_run right 1600x600 800x600+0+0 800x600+800+0 "0 0 1600 600" 1000 300
full_screen_run left 1600x600 800x600+800+0 800x600+0+0 "-800 0 1600 600" 200 300
preview_run
full_screen_run above 800x1200 800x600+0+600 800x600+0+0 "0 -600 800 1200" 300 200
echo "PASS: both monitors melt as the render in every layout and the mouse over the secondary ends the saver; the preview shows on the secondary and leaves other windows alone"
