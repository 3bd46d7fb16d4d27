# shellcheck shell=bash
# A headless KWin of the script's own, as KDE Plasma runs it (the user's
# session of session.sh), with a known wallpaper on every output and
# spectacle for what the screen shows.
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
kwin_pid=""
wallpaper_pid=""

# start_kwin WxH [OUTPUTS [SCALE [xwayland]]]: KWin with OUTPUTS virtual
# outputs of WxH pixels each (1 by default) at SCALE (1), and Xwayland when
# asked (the script then sets namespace_net, to keep its X sockets to
# itself); returns once the wallpaper shows and KWin's screenshot interface
# answers. Sets WAYLAND_DISPLAY.
start_kwin() {
  local size="$1" count="${2:-1}" scale="${3:-1}" xwayland=()
  if [ "${4:-}" = xwayland ]; then
    [ "$$" = 1 ] || skip_test "Xwayland's sockets are kept private in a namespace, which only root makes here"
    private_x_sockets
    xwayland=(--xwayland)
  fi
  need_tools kwin_wayland spectacle
  # What the session's bus starts on demand (KDE's portal) sees the desktop.
  export XDG_CURRENT_DESKTOP=KDE WAYLAND_DISPLAY=kwin-test QT_QPA_PLATFORM=wayland
  unset DISPLAY
  start_session
  # Debian's binary carries a file capability that a container refuses to
  # grant: a copy of it without one.
  cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
  chmod 755 "$work/bin/kwin_wayland"
  compositor_log="$work/kwin.log"
  # KWin offers its screenshots only when it composites with OpenGL
  # (llvmpipe where there is no GPU).
  as_user env -u DISPLAY -u QT_QPA_PLATFORM \
    "$work/bin/kwin_wayland" --virtual --width "${size%x*}" --height "${size#*x}" \
    --output-count "$count" --scale "$scale" --socket kwin-test --no-lockscreen "${xwayland[@]}" \
    >"$compositor_log" 2>&1 &
  kwin_pid=$!
  pids+=("$kwin_pid")
  local tries=0
  until [ -S "$work/run/kwin-test" ]; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || fail "KWin did not start"
    kill -0 "$kwin_pid" 2>/dev/null || fail "KWin ended at its start"
    sleep 0.05
  done
  wait_for_name org.kde.KWin KWin
  # Its screenshot interface comes with its effects, after its name.
  tries=0
  until dbus-send --session --print-reply --dest=org.kde.KWin /org/kde/KWin/ScreenShot2 \
      org.freedesktop.DBus.Properties.Get string:org.kde.KWin.ScreenShot2 string:Version \
      >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || fail "KWin offers no org.kde.KWin.ScreenShot2 (no OpenGL compositing?)"
    sleep 0.1
  done
  # The wallpaper, kept up by an open pipe.
  rm -f "$work/wallpaper.in"
  mkfifo "$work/wallpaper.in"
  as_user "$wallpaper" <"$work/wallpaper.in" >"$work/wallpaper.out" 2>"$work/wallpaper.err" &
  wallpaper_pid=$!
  pids+=("$wallpaper_pid")
  exec 6>"$work/wallpaper.in"
  tries=0
  until grep -q '^ready$' "$work/wallpaper.out"; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || fail "the wallpaper did not show: $(cat "$work/wallpaper.err")"
    kill -0 "$wallpaper_pid" 2>/dev/null || fail "the wallpaper ended: $(cat "$work/wallpaper.err")"
    sleep 0.02
  done
  settle "KWin's desktop"
}

# take_shot NAME: what every output shows, side by side at its own pixels,
# without the cursor, into $work/NAME.png.
take_shot() {
  rm -f "$work/home/shot.png"
  as_user env QT_QPA_PLATFORM=wayland spectacle -b -n -f -o "$work/home/shot.png" \
    >"$work/spectacle.log" 2>&1 || true
  [ -s "$work/home/shot.png" ] || fail "spectacle took no picture: $(tail -n 5 "$work/spectacle.log")"
  mv "$work/home/shot.png" "$work/$1.png"
}
