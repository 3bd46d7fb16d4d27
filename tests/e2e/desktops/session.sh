# shellcheck shell=bash
# Shared by the KDE and GNOME scripts: the Wayland scripts' helpers
# (../wayland/common.sh: the work folder, failures, settings, renders,
# comparisons), and a desktop user's session as real ones run: everything
# as nobody when we are root (KWin's interfaces check the binary of each
# client, so the saver runs as that user too), its own HOME, runtime
# folder and session bus. The binaries are copied where nobody can run
# them ($work/bin), beside the .desktop files that grant them KWin's
# restricted interfaces ($work/share/applications).
#
# As root the script runs in a PID and mount namespace of its own (and a
# network one when it sets namespace_net before sourcing this): what the
# session's bus starts on demand (portals, the permission store) ends
# with the script, and what it mounts is seen by nobody else.
if [ "$(id -u)" -eq 0 ] && [ -z "${VITRASCOPE_IN_NAMESPACE:-}" ] && command -v unshare >/dev/null; then
  VITRASCOPE_IN_NAMESPACE=1 exec unshare --mount --pid --fork --kill-child --mount-proc \
    --propagation private ${namespace_net:+--net} -- "$0" "$@"
fi
# shellcheck source=../wayland/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../wayland/common.sh"
# private_x_sockets: X sockets (Xwayland's) seen only in the namespace.
x_sockets_private=""
private_x_sockets() {
  mkdir -p -m 1777 /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  x_sockets_private=1
}
# forget_x_displays: once Xwayland is dead, the lock files of its displays.
# They lie in the machine's /tmp and name a process of the namespace, which
# nobody outside can tell is gone: left there, they pile up run after run
# until no X server finds a display among the first fifty.
forget_x_displays() {
  [ -n "$x_sockets_private" ] || return 0
  local socket
  for socket in /tmp/.X11-unix/X*; do
    [ -e "$socket" ] && rm -f "/tmp/.${socket##*/}-lock"
  done
  return 0
}
# The first process of its namespace, the script may end every other one
# there (all started for it), and the mounts they made in the work folder.
end_session() {
  stop_pointer
  if [ "$$" = 1 ]; then
    { kill -9 -1 && wait; } 2>/dev/null || true
    forget_x_displays
    local mount
    for mount in $(awk -v work="$work/" 'index($5, work) == 1 {print $5}' /proc/self/mountinfo | sort -r); do
      umount -l "$mount" 2>/dev/null || true
    done
  fi
  cleanup
}
trap end_session EXIT
wallpaper="${VITRASCOPE_WALLPAPER:?}"
saver_desktop_in="${VITRASCOPE_SAVER_DESKTOP_FILE:?}"
compositor_log=""

fail() {
  echo "$(basename "$0"): $*" >&2
  if [ -n "$compositor_log" ] && [ -s "$compositor_log" ]; then
    echo "--- the last lines of the compositor's log:" >&2
    tail -n 15 "$compositor_log" >&2
  fi
  if [ -s "${work:-}/saver.err" ]; then
    echo "--- the saver's standard error:" >&2
    tail -n 15 "$work/saver.err" >&2
  fi
  exit 1
}

# as_user COMMAND...: COMMAND as the session's user.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  else
    "$@"
  fi
}

# start_session: the user's HOME, runtime folder, session bus and copies
# of the binaries. Exports HOME, XDG_RUNTIME_DIR, XDG_DATA_DIRS,
# DBUS_SESSION_BUS_ADDRESS; sets saver, pointer, wallpaper to the copies.
start_session() {
  need_tools setpriv dbus-daemon dbus-send compare sqlite3
  mkdir -m 700 "$work/run" "$work/home"
  mkdir -p "$work/bin" "$work/share/applications" "$work/services"
  cp "$saver" "$work/bin/vitrascope"
  cp "$pointer" "$work/bin/vitrascope-fake-pointer"
  cp "$wallpaper" "$work/bin/vitrascope-wallpaper"
  saver="$work/bin/vitrascope"
  pointer="$work/bin/vitrascope-fake-pointer"
  wallpaper="$work/bin/vitrascope-wallpaper"
  sed "s|@VITRASCOPE_SAVER_PATH@|$saver|" "$saver_desktop_in" \
    >"$work/share/applications/vitrascope-saver.desktop"
  printf '[Desktop Entry]\nType=Application\nName=Test pointer\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
    "$pointer" >"$work/share/applications/vitrascope-fake-pointer.desktop"
  chmod -R a+rX "$work/bin" "$work/share"
  give_to_nobody "$work/run" "$work/home"
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
  export XDG_DATA_DIRS="$work/share:/usr/local/share:/usr/share"
  start_own_bus session "$work/run/bus" as_user
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
  # The saver's store, made as the user makes it.
  export VITRASCOPE_REGISTRY="$work/home/registry.sqlite"
}

# start_own_bus session|system SOCKET [as_user]: a dbus-daemon of that type
# listening on SOCKET, open to every user (the session's and ours), run as
# the session's user when asked; returns once it listens.
start_own_bus() {
  local type="$1" socket="$2" services=""
  [ "$type" = session ] && services="<standard_session_servicedirs/>"
  cat >"$work/$type-bus.conf" <<CONF
<busconfig>
  <type>$type</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  chmod 644 "$work/$type-bus.conf"
  ${3:-} dbus-daemon --config-file="$work/$type-bus.conf" --nofork --nopidfile \
    >"$work/$type-bus.log" 2>&1 &
  pids+=($!)
  local tries=0
  until [ -S "$socket" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the $type bus did not start: $(cat "$work/$type-bus.log")"
    sleep 0.05
  done
}

# settle WHAT [PAUSE]: `take_shot` until two shots PAUSE (0.2) seconds apart agree;
# the last one is $work/desktop.png.
settle() {
  local tries=0
  take_shot settling
  while sleep "${2:-0.2}" && mv "$work/settling.png" "$work/desktop.png" && take_shot settling &&
    [ "$(differing "$work/desktop.png" "$work/settling.png")" != 0 ]; do
    tries=$((tries + 1))
    [ $tries -lt 50 ] || fail "$1 never settled"
  done
}

# settings_dialog_opens: `vitrascope /c` as the user opens its dialog over
# the compositor's Xwayland (the only X display in the namespace's private
# /tmp/.X11-unix), and Escape closes it.
settings_dialog_opens() {
  need_tools xdotool
  local deadline=$((SECONDS + 20)) window="" dialog_pid
  until [ -n "$(ls /tmp/.X11-unix 2>/dev/null)" ]; do
    [ $SECONDS -lt $deadline ] || fail "the compositor started no Xwayland"
    sleep 0.1
  done
  DISPLAY=":$(ls /tmp/.X11-unix | head -n1 | tr -dc 0-9)"
  export DISPLAY
  as_user "$saver" /c >"$work/dialog.log" 2>&1 &
  dialog_pid=$!
  pids+=("$dialog_pid")
  for _ in $(seq 200); do
    window="$(as_user xdotool search --name '^Configurations$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$dialog_pid" 2>/dev/null || fail "the dialog ended: $(cat "$work/dialog.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no dialog appeared: $(cat "$work/dialog.log")"
  sleep 0.3
  as_user xdotool windowactivate --sync "$window" key Escape 2>/dev/null ||
    as_user xdotool key --window "$window" Escape
  wait_for_exit "$dialog_pid" 10 || fail "the dialog stayed after Escape"
}

# The store is written by put_settings as whoever runs the script.
use_user_settings() {
  use_settings "$@"
  give_to_nobody "$VITRASCOPE_REGISTRY"
}

# bus_has NAME: NAME has an owner on the session bus.
bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true"
}
# wait_for_name NAME WHAT [SECONDS]: until NAME is on the session bus.
wait_for_name() {
  local deadline=$((SECONDS + ${3:-30}))
  until bus_has "$1"; do
    [ $SECONDS -lt $deadline ] || fail "$2 did not come on the session bus"
    sleep 0.1
  done
}

# start_user_saver [ENV=VALUE...]: `vitrascope /s` as the user, its stats
# on; sets saver_pid; its stderr in $work/saver.err.
start_user_saver() {
  as_user env VITRASCOPE_WAYLAND_STATS=1 "$@" "$saver" /s \
    >"$work/saver.out" 2>"$work/saver.err" 5>&- 6>&- &
  saver_pid=$!
  pids+=("$saver_pid")
}

# The test's pointer reading commands from a pipe (as the user: KWin's
# fake input is granted by the binary's .desktop file); `point COMMAND`
# (../wayland/common.sh) waits for its "ok".
start_user_pointer() {
  rm -f "$work/pointer.in" "$work/pointer.out"
  mkfifo "$work/pointer.in"
  : >"$work/pointer.out"
  as_user "$pointer" <"$work/pointer.in" >"$work/pointer.out" 2>"$work/pointer.err" &
  pointer_pid=$!
  exec 5>"$work/pointer.in"
  pointer_oks=0
  local tries=0
  until grep -q '^ready$' "$work/pointer.out"; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || fail "the pointer did not start: $(cat "$work/pointer.err")"
    kill -0 "$pointer_pid" 2>/dev/null || fail "the pointer ended: $(cat "$work/pointer.err")"
    sleep 0.02
  done
}

# shots_until NAME REFERENCE [SECONDS]: `take_shot NAME` until it is
# REFERENCE to the pixel (10 s at most).
shots_until() {
  local deadline=$((SECONDS + ${3:-10})) count
  while :; do
    take_shot "$1"
    count="$(differing "$2" "$work/$1.png")"
    [ "$count" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || fail "the screen never showed $(basename "$2") ($count pixels differ in $1.png)"
    sleep 0.1
  done
}
# shown_other_than NAME REFERENCE [SECONDS]: `take_shot NAME` until it
# differs from REFERENCE (the saver is up).
shown_other_than() {
  local deadline=$((SECONDS + ${3:-15}))
  while take_shot "$1" && [ "$(differing "$2" "$work/$1.png")" = 0 ]; do
    [ $SECONDS -lt $deadline ] || fail "the saver never showed: $(cat "$work/saver.err")"
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended: $(cat "$work/saver.err")"
    sleep 0.1
  done
}
