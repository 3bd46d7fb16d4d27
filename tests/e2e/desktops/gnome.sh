# shellcheck shell=bash
# A headless GNOME Shell of the script's own, as GNOME runs it (the user's
# session of session.sh), in a mount and network namespace of the
# script's own: GNOME Shell needs a system bus, which the namespace gives
# it privately (its own dbus-daemon, nothing of the machine's), and its
# Xwayland takes the lowest free X display, whose sockets the namespace
# keeps private too. gnome-screenshot for what the screen shows.
#
# Source it before anything else is done: it re-runs the script inside
# the namespace.
namespace_net=1
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
[ "$(id -u)" -eq 0 ] ||
  skip_test "GNOME Shell's private system bus needs a namespace of its own, which only root makes here"
private_x_sockets
[ -d /run/systemd ] && mount -t tmpfs tmpfs /run/systemd
shell_pid=""

# start_gnome WxH [MONITORS]: GNOME Shell with MONITORS virtual monitors of
# WxH (1 by default), the overview left; returns once its desktop has
# settled ($work/desktop.png). Sets WAYLAND_DISPLAY.
start_gnome() {
  local size="$1" count="${2:-1}" monitors=() i
  need_tools gnome-shell gnome-screenshot gdbus
  for ((i = 0; i < count; i++)); do monitors+=(--virtual-monitor "$size"); done
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=gnome-test
  unset DISPLAY
  start_session
  cp "${VITRASCOPE_REMOTE_POINTER:?}" "$work/bin/vitrascope-remote-pointer"
  pointer="$work/bin/vitrascope-remote-pointer"
  "$sample" --size "$size" "$work/wallpaper.png" >/dev/null || fail "vitrascope-sample failed"
  chmod a+r "$work/wallpaper.png"
  # Its settings in a file of the user's: no banners over the desktop (a
  # notice that goes by itself would change it between two shots), no
  # animations to wait for.
  export GSETTINGS_BACKEND=keyfile
  mkdir -p "$HOME/.config/glib-2.0/settings"
  cat >"$HOME/.config/glib-2.0/settings/keyfile" <<SETTINGS
[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false

[org/gnome/desktop/background]
picture-uri='file://$work/wallpaper.png'
picture-options='zoom'
SETTINGS
  give_to_nobody -R "$HOME/.config"
  start_own_bus system "$work/system-bus"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus"
  compositor_log="$work/gnome-shell.log"
  as_user gnome-shell --headless --wayland "${monitors[@]}" --wayland-display "$WAYLAND_DISPLAY" \
    >"$compositor_log" 2>&1 &
  shell_pid=$!
  pids+=("$shell_pid")
  wait_for_name org.gnome.Shell "GNOME Shell" 60
  # It opens the overview once started, and may open it again after a first
  # leave, as late as the end of its start (seconds on a busy machine): the
  # desktop is ready once it has settled without it.
  local rounds=0
  while leave_overview && settle "GNOME's desktop" 0.5 && overview_shown; do
    rounds=$((rounds + 1))
    [ $rounds -lt 20 ] || fail "GNOME Shell kept opening its overview"
  done
}

# leave_overview: the overview closed, and still closed 3 s later.
leave_overview() {
  local tries=0 hidden=0
  while [ $hidden -lt 15 ]; do
    if overview_shown; then
      hidden=0
      gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
        >/dev/null 2>&1 || true
    else
      hidden=$((hidden + 1))
    fi
    tries=$((tries + 1))
    [ $tries -lt 600 ] || fail "GNOME Shell did not leave its overview"
    kill -0 "$shell_pid" 2>/dev/null || fail "GNOME Shell ended at its start"
    sleep 0.2
  done
}

overview_shown() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
    grep -q true
}

# past_the_minute: returns at the start of a minute when the next is less
# than 30 s away: the top bar's clock stays as it is for the next shots.
past_the_minute() {
  local second
  second=$((10#$(date +%S)))
  if [ "$second" -ge 30 ]; then sleep $((61 - second)); fi
}

# take_shot NAME: what the monitors show, into $work/NAME.png.
take_shot() {
  rm -f "$work/home/shot.png"
  as_user gnome-screenshot -f "$work/home/shot.png" >"$work/gnome-screenshot.log" 2>&1 || true
  [ -s "$work/home/shot.png" ] || fail "gnome-screenshot took no picture: $(tail -n 5 "$work/gnome-screenshot.log")"
  mv "$work/home/shot.png" "$work/$1.png"
}

# allow_screenshots: what GNOME's dialog stores when the user says
# "Allow", stored as the user's earlier answer.
allow_screenshots() {
  gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
    --object-path /org/freedesktop/impl/portal/PermissionStore \
    --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
    screenshot true screenshot '' "['yes']" >/dev/null ||
    fail "the permission store did not take the answer"
}
