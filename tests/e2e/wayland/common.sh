# shellcheck shell=bash
# Shared by the Wayland end-to-end scripts: a work folder, failures, a
# headless sway of the script's own (as nobody when run as root: sway
# refuses root) with a known picture as its wallpaper, screenshots with
# grim, the virtual pointer kept alive on a pipe, the saver's settings and
# its runs. The binaries come in VITRASCOPE_SAVER, VITRASCOPE_POINTER,
# VITRASCOPE_SAMPLE and VITRASCOPE_RENDER (tests/wayland.cmake sets them).
# Everything started here is stopped by its pid.
#
# A script that cannot run here exits 77 with the reason on its last line
# (skip_test); CTest reports it as skipped and scripts/test.sh lists it.

saver="${VITRASCOPE_SAVER:?}"
pointer="${VITRASCOPE_POINTER:?}"
sample="${VITRASCOPE_SAMPLE:?}"
render="${VITRASCOPE_RENDER:?}"

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrascope-wayland.XXXXXX")"
chmod 755 "$work"
pids=()
pointer_pid=""
sway_pid=""
cleanup() {
  local pid
  # Nothing here may fail the script, nor end it before all is stopped.
  set +e
  stop_pointer
  for pid in "${pids[@]}"; do
    { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  stop_sway
  rm -rf "$work"
}
trap cleanup EXIT
# No failure goes unsaid: a command that ends the script through `set -e`
# names itself, and a write to a helper that has gone (the pointer's pipe)
# fails with a line rather than kill the script without one.
set -o errtrace
trap 'echo "$(basename "$0"): line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR
trap 'fail "a helper it writes to has gone"' PIPE
unset VITRASCOPE_BACKEND VITRASCOPE_TEST_FRAMES VITRASCOPE_WAYLAND_STATS DISPLAY WAYLAND_DISPLAY
export VITRASCOPE_REGISTRY="$work/registry.sqlite"

fail() {
  echo "$(basename "$0"): $*" >&2
  if [ -s "$work/sway.log" ]; then
    echo "--- the last lines of sway's log:" >&2
    tail -n 15 "$work/sway.log" >&2
  fi
  exit 1
}
skip_test() {
  echo "$(basename "$0"): not run: $*"
  exit 77
}
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip_test "$tool is not installed (scripts/setup.sh installs it)"
  done
}

# What sway (as nobody when we are root: it refuses root) must own.
give_to_nobody() {
  if [ "$(id -u)" -eq 0 ]; then chown 65534:65534 "$@"; fi
}

# wait_for_exit PID SECONDS: sets `status` once PID has ended; the
# compositor's tests look more often.
# shellcheck source=../wait-for-exit.sh
. "$(dirname "${BASH_SOURCE[0]}")/../wait-for-exit.sh"
exit_poll=0.02

# start_sway WxH [SCALE]: sway on one headless output HEADLESS-1 of WxH
# pixels (of SCALE, 1 by default), its wallpaper the made-up desktop of
# vitrascope-sample at the output's size ($work/desktop.png, also
# $work/HEADLESS-1.png; at a scale, of the output's pixels), no borders. Sets WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR, SWAYSOCK and sway_pid; returns once the wallpaper shows.
start_sway() {
  local size="$1" scale="${2:-1}"
  need_tools sway swaybg swaymsg grim setpriv compare convert identify sqlite3
  runtime="$work/run"
  mkdir -m 700 "$runtime" "$work/home"
  give_to_nobody "$runtime" "$work/home"
  "$sample" --size "$size" "$work/desktop.png" >/dev/null || fail "vitrascope-sample failed"
  chmod 644 "$work/desktop.png"
  cp "$work/desktop.png" "$work/HEADLESS-1.png"
  cat >"$work/sway.conf" <<CONF
output HEADLESS-1 mode $size position 0 0 scale $scale
output * bg $work/desktop.png stretch
default_border none
CONF
  chmod 644 "$work/sway.conf"
  # exec: the pid is sway's own, not a subshell's that would leave it behind.
  (
    export HOME="$work/home" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
      WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
    if [ "$(id -u)" -eq 0 ]; then
      exec setpriv --reuid=65534 --regid=65534 --clear-groups -- sway -c "$work/sway.conf"
    fi
    exec sway -c "$work/sway.conf"
  ) >"$work/sway.log" 2>&1 &
  sway_pid=$!
  export XDG_RUNTIME_DIR="$runtime"
  local socket="" path tries=0
  until [ -n "$socket" ] && swaymsg -t get_outputs >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 250 ] || fail "sway did not start"
    kill -0 "$sway_pid" 2>/dev/null || fail "sway ended at its start"
    sleep 0.04
    socket=""
    for path in "$runtime"/wayland-*; do
      [ -S "$path" ] && socket="${path##*/}" && break
    done
    SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)"
    export SWAYSOCK
  done
  export WAYLAND_DISPLAY="$socket"
  wait_for_wallpaper
}
stop_sway() {
  [ -n "$sway_pid" ] || return 0
  kill "$sway_pid" 2>/dev/null || true
  wait_for_exit "$sway_pid" 5 || { kill -9 "$sway_pid" 2>/dev/null; wait "$sway_pid" 2>/dev/null; }
  sway_pid=""
}

# add_output NAME WxH X Y [SCALE]: one more headless output, placed at X,Y
# in the layout, its wallpaper the made-up desktop at its own size
# ($work/NAME.png); returns once it shows.
add_output() {
  local name="$1" size="$2" x="$3" y="$4" scale="${5:-1}"
  swaymsg create_output >/dev/null || fail "sway made no output"
  "$sample" --size "$size" "$work/$name.png" >/dev/null || fail "vitrascope-sample failed"
  chmod 644 "$work/$name.png"
  swaymsg output "$name" mode "$size" position "$x" "$y" scale "$scale" \
    bg "$work/$name.png" stretch >/dev/null || fail "sway did not set up $name"
  wait_for_picture "$work/$name.png" "wallpaper-$name" "$name" 10
}

# shot NAME [OUTPUT]: what the screen shows (the whole layout, or one
# output) into $work/NAME.png.
shot() {
  grim ${2:+-o "$2"} "$work/$1.png" 2>"$work/grim.log" || fail "grim failed: $(cat "$work/grim.log")"
}

# differing A B: how many pixels differ between pictures A and B (all of
# them when their sizes differ).
differing() {
  [ -s "$1" ] && [ -s "$2" ] || fail "no picture to compare: $1 $2"
  local count
  count="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  case "$count" in
    [0-9]*) echo "${count%% *}" ;;
    *) echo 999999999 ;;  # sizes differ
  esac
}

# wait_for_picture REFERENCE NAME [OUTPUT [SECONDS]]: shots NAME until one is
# REFERENCE to the pixel (5 s at most by default).
wait_for_picture() {
  local deadline=$(( SECONDS + ${4:-5} )) count
  while :; do
    shot "$2" "${3:-}"
    count="$(differing "$1" "$work/$2.png")"
    [ "$count" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || fail "the screen never showed $(basename "$1") ($count pixels differ in $2.png)"
    sleep 0.05
  done
}
wait_for_wallpaper() { wait_for_picture "$work/desktop.png" wallpaper HEADLESS-1 10; }

# desktop_again [OUTPUT PICTURE]...: once the saver has gone and the
# pointer with it (sway hides the cursor then), each OUTPUT shows its
# PICTURE again (by default HEADLESS-1 its wallpaper).
desktop_again() {
  point remove
  [ $# -gt 0 ] || set -- HEADLESS-1 "$work/desktop.png"
  while [ $# -gt 1 ]; do
    wait_for_picture "$2" "after-$1" "$1"
    shift 2
  done
}

# The virtual pointer (tests/e2e/wayland/VirtualPointer.cpp) reading
# commands from a pipe; `point COMMAND` waits for its "ok".
start_pointer() {
  rm -f "$work/pointer.in" "$work/pointer.out"
  mkfifo "$work/pointer.in"
  : >"$work/pointer.out"
  "$pointer" <"$work/pointer.in" >"$work/pointer.out" 2>"$work/pointer.err" &
  pointer_pid=$!
  exec 5>"$work/pointer.in"
  pointer_oks=0
  local tries=0
  until grep -q '^ready$' "$work/pointer.out"; do
    tries=$((tries + 1))
    [ $tries -lt 250 ] || fail "the pointer did not start: $(cat "$work/pointer.err")"
    sleep 0.02
  done
}
point() {
  echo "$*" >&5
  pointer_oks=$((pointer_oks + 1))
  local tries=0
  until [ "$(grep -c '^ok$' "$work/pointer.out")" -ge "$pointer_oks" ]; do
    tries=$((tries + 1))
    [ $tries -lt 250 ] || fail "the pointer did not do \"$*\": $(cat "$work/pointer.err")"
    sleep 0.02
  done
}
stop_pointer() {
  [ -n "$pointer_pid" ] || return 0
  exec 5>&-
  wait_for_exit "$pointer_pid" 5 || kill -9 "$pointer_pid" 2>/dev/null || true
  pointer_pid=""
}

# A little-endian 32-bit value as SQLite's blob literal: x'88130000' for 5000.
dword_blob() {
  printf "x'%02x%02x%02x%02x'" $(( $1 & 255 )) $(( ($1 >> 8) & 255 )) \
    $(( ($1 >> 16) & 255 )) $(( ($1 >> 24) & 255 ))
}
# put_settings THRESHOLD NUMEFFECT NBCYCLES ISFULL: the saver's settings, as
# REG_DWORDs in the store, made first the way the saver makes it.
put_settings() {
  rm -f "$VITRASCOPE_REGISTRY"
  VITRASCOPE_BACKEND=offscreen "$saver" /unknown >/dev/null 2>&1 || fail "could not make the store"
  local name value
  for name in threshold numEffect nbCycles isFull; do
    value="$1"
    shift
    sqlite3 "$VITRASCOPE_REGISTRY" "INSERT OR REPLACE INTO registry_values (key_id, name, type, data)
      SELECT id, '$name', 4, $(dword_blob "$value") FROM registry_keys
      WHERE root = 2147483649 AND path = 'Software\\Vitrascope'" || fail "could not write $name"
  done
}

# start_saver [ENV=VALUE...]: `vitrascope /s` with its stats on; sets
# saver_pid; its stderr in $work/saver.err. What HEADLESS-1 showed just
# before (the cursor too, if a pointer is there) is $work/before-saver.png.
start_saver() {
  if [ -n "$sway_pid" ]; then shot before-saver HEADLESS-1; fi
  env VITRASCOPE_WAYLAND_STATS=1 "$@" "$saver" /s >"$work/saver.out" 2>"$work/saver.err" 5>&- &
  saver_pid=$!
  pids+=("$saver_pid")
}
# expect_exit CODE [SECONDS]: the saver ends within SECONDS (5) with CODE.
expect_exit() {
  wait_for_exit "$saver_pid" "${2:-5}" || fail "the saver did not end; stderr: $(cat "$work/saver.err")"
  [ "$status" -eq "$1" ] || fail "the saver ended with $status, not $1; stderr: $(cat "$work/saver.err")"
}
# stat_of NAME: a figure of the saver's wayland-stats line.
stat_of() {
  sed -n "s/.*wayland-stats:.* $1=\\([0-9.]*\\).*/\\1/p" "$work/saver.err" | tail -n1
}

# render_melt PICTURE FRAMES OUT: what vitrascope-render gives for PICTURE
# after FRAMES frames, with the settings put_settings wrote last.
render_melt() {
  "$render" --effect "$effect" --cycles "$cycles" ${full_block:+--full} --frames "$2" "$1" "$3" \
    >/dev/null || fail "vitrascope-render failed on $1"
}
# use_settings EFFECT CYCLES FULL [THRESHOLD]: the settings of the next
# runs, for the saver and for render_melt alike.
use_settings() {
  effect="$1"
  cycles="$2"
  full_block=""
  [ "$3" = 1 ] && full_block=1
  put_settings "${4:-20}" "$1" "$2" "$3"
}

# The pointer in the middle of output HEADLESS-1 (WxH $1), on the saver:
# its first position, from which the next moves count.
pointer_to_middle() {
  local width="${1%x*}" height="${1#*x}"
  point to $((width / 2)) $((height / 2)) "$width" "$height"
}

# fd_count PID: the file descriptors process PID holds.
fd_count() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }

# hold_portal_file: xdg-desktop-portal-wlr writes every screenshot to one
# fixed file, /tmp/out.png, so a script whose portal takes screenshots holds
# it until the script and what it started have ended: against the test run
# of another build beside this one too, where ctest's RESOURCE_LOCK does not
# reach. The lock lives on fd 9, which the script's children inherit.
hold_portal_file() {
  local lock=/tmp/vitrascope-portal-file.lock
  [ -e "$lock" ] || (umask 0 && : >>"$lock") 2>/dev/null || true
  exec 9<"$lock" || fail "cannot open $lock"
  flock -w 300 9 || fail "another test held the portal's file for 5 minutes"
}
# start_portal: the real screenshot portal (xdg-desktop-portal with its wlr
# backend, which needs PipeWire for its start) on a session bus of our own
# that activates nothing, for the sway of start_sway. Sets
# DBUS_SESSION_BUS_ADDRESS; the portal answers once this returns.
start_portal() {
  need_tools pipewire /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr
  start_bus
  export XDG_CURRENT_DESKTOP=sway
  pipewire >"$work/pipewire.log" 2>&1 &
  pids+=($!)
  local tries=0
  until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "PipeWire did not start: $(cat "$work/pipewire.log")"
    sleep 0.05
  done
  /usr/libexec/xdg-desktop-portal-wlr >"$work/portal-wlr.log" 2>&1 &
  pids+=($!)
  /usr/libexec/xdg-desktop-portal -r >"$work/portal.log" 2>&1 &
  pids+=($!)
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop \
      /org/freedesktop/portal/desktop org.freedesktop.DBus.Properties.Get \
      string:org.freedesktop.portal.Screenshot string:version >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "the portal did not start: $(cat "$work/portal.log" "$work/portal-wlr.log")"
    sleep 0.05
  done
}

# start_bus: a session bus of our own that activates nothing; sets
# DBUS_SESSION_BUS_ADDRESS.
start_bus() {
  need_tools dbus-daemon dbus-send
  mkdir -p "$work/no-services"
  cat >"$work/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/no-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
  pids+=($!)
  local tries=0
  until [ -S "$work/bus" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the session bus did not start: $(cat "$work/bus.log")"
    sleep 0.05
  done
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
}

# start_weston WxH: a headless Weston of our own (it runs as root; it has
# no layer shell, no capture protocol and no seat), with its screenshooter
# open to clients (--debug). Sets weston_display (the socket's full path).
start_weston() {
  need_tools weston weston-screenshooter
  mkdir -m 700 "$work/weston-run"
  # No panel: its clock would change the desktop between two shots.
  printf '[shell]\npanel-position=none\nbackground-color=0xff203040\n' >"$work/weston.ini"
  XDG_RUNTIME_DIR="$work/weston-run" weston --backend=headless-backend.so --use-pixman \
    --width="${1%x*}" --height="${1#*x}" --socket=wayland-w --idle-time=0 --debug \
    --config="$work/weston.ini" \
    >"$work/weston.log" 2>&1 &
  pids+=($!)
  weston_display="$work/weston-run/wayland-w"
  local tries=0
  until [ -S "$weston_display" ] && grep -q "launching.*desktop-shell" "$work/weston.log"; do
    tries=$((tries + 1))
    [ $tries -lt 250 ] || fail "weston did not start: $(tail -n 20 "$work/weston.log")"
    sleep 0.04
  done
  # Its desktop fades in at the start: settled once it is its background
  # colour alone. (Two shots alike are no proof: a loaded Weston may not
  # paint between them, halfway through the fade.)
  convert -size "$1" xc:#203040 "$work/weston-desktop.png"
  local deadline=$((SECONDS + 30))
  while weston_shot settled && [ "$(differing "$work/weston-desktop.png" "$work/settled.png")" != 0 ]; do
    [ $SECONDS -lt $deadline ] || fail "weston's desktop never settled"
    sleep 0.1
  done
}
# weston_shot NAME: what Weston shows, through its screenshooter, into
# $work/NAME.png.
weston_shot() {
  rm -rf "$work/shooter"
  mkdir "$work/shooter"
  (cd "$work/shooter" && WAYLAND_DISPLAY="$weston_display" weston-screenshooter) \
    >"$work/shooter.log" 2>&1 || fail "weston-screenshooter failed: $(cat "$work/shooter.log")"
  mv "$work"/shooter/*.png "$work/$1.png"
}

# wait_until_shown [SECONDS]: the saver's cover shows (HEADLESS-1 no
# longer shows what it did before the saver), 10 s at most by default.
wait_until_shown() {
  local deadline=$((SECONDS + ${1:-10}))
  while shot up HEADLESS-1 && [ "$(differing "$work/before-saver.png" "$work/up.png")" = 0 ]; do
    [ $SECONDS -lt $deadline ] || fail "the saver never showed: $(cat "$work/saver.err")"
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.err")"
    sleep 0.05
  done
}
