# Shared by the end-to-end runs (sourced). They run under the environment of
# tests/windows/run-wine-tests.sh: DISPLAY (our Xvfb), WINEPREFIX (a fresh
# prefix with a persistent wineserver), E2E_SCREEN (the screen's size), and
# from CTest the paths of the programs (VITRASCOPE_SCR, WINDOW_PROBE, ...).
set -euo pipefail

: "${DISPLAY:?run through tests/windows/run-wine-tests.sh}"
: "${WINEPREFIX:?run through tests/windows/run-wine-tests.sh}"
: "${E2E_SCREEN:=1024x768}"

settings_key='HKCU\Software\Vitrascope'
work="$E2E_WORK_DIR/$(basename "$0" .sh)"
rm -rf "$work"
mkdir -p "$work"

started_pids=()
stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_started EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start DIR PROGRAM ARGS...: runs a Windows program in DIR in the background;
# its pid (that of the Windows process itself) goes to $last_pid.
start_in() {
  local dir=$1
  shift
  (cd "$dir" && exec wine "$@") &
  last_pid=$!
  started_pids+=("$last_pid")
}

# wait_exit PID SECONDS: waits for the process to end and puts its exit code
# in $exit_code; returns 1 when it is still running after SECONDS. (Not to be
# called in $(...): only this shell can collect its children.)
wait_exit() {
  local pid=$1 seconds=$2 tick
  for ((tick = 0; tick < seconds * 10; tick++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && return 1
  exit_code=0
  wait "$pid" || exit_code=$?
}

running() { kill -0 "$1" 2>/dev/null; }

# probe CAPTION [SECONDS]: what WindowProbe sees of the visible window with
# that caption (see tests/windows/WindowProbe.cpp); fails when none shows.
probe() {
  wine "$WINDOW_PROBE" wait "$1" "${2:-90}" | tr -d '\r'
}

# focus CAPTION: gives the X window of that Windows window the keyboard.
focus() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
  [ -n "$id" ] || fail "no X window named \"$1\""
  xdotool windowfocus --sync "$id"
  sleep 0.5
}

settings_clear() { wine reg delete "$settings_key" /f >/dev/null 2>&1 || true; }
settings_key_exists() { wine reg query "$settings_key" >/dev/null 2>&1; }
setting_set() { wine reg add "$settings_key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null; }
# setting NAME: the stored REG_DWORD in decimal, or nothing when absent.
setting() {
  local hex
  hex=$(wine reg query "$settings_key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name && $2 == "REG_DWORD" { print $3 }')
  [ -n "$hex" ] && echo $((hex))
  return 0
}
settings_values() {
  wine reg query "$settings_key" 2>/dev/null | tr -d '\r' | awk '$2 ~ /^REG_/' || true
}

# make_picture FILE: a desktop picture of the screen's size, smooth and
# colourful like a photograph, as a binary 8-bit PPM.
make_picture() {
  convert -size "$E2E_SCREEN" -seed 7 plasma:fractal -depth 8 "$1"
}

# show_picture FILE: puts the picture on the Windows screen (a window
# covering it, as a desktop would show one); the window's pid goes to
# $picture_pid.
show_picture() {
  local shown="$work/picture-shown.$RANDOM" tick
  (exec wine "$DESKTOP_PICTURE" "$1" >"$shown") &
  picture_pid=$!
  started_pids+=("$picture_pid")
  for ((tick = 0; tick < 900; tick++)); do
    grep -q shown "$shown" 2>/dev/null && return 0
    running "$picture_pid" || fail "DesktopPicture ended"
    sleep 0.1
  done
  fail "the desktop picture did not show"
}

hide_picture() {
  kill "$picture_pid" 2>/dev/null || true
  wait "$picture_pid" 2>/dev/null || true
}

grab_screen() { import -window root -depth 8 "$1"; }

# differing_pixels A B: how many pixels differ between two pictures.
differing_pixels() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  echo "${count%% *}"
}
