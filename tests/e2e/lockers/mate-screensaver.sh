#!/usr/bin/env bash
# The installed hack under MATE's real screensaver, as nobody with a HOME and
# a session bus of its own, on this X server (tests/e2e/with-xvfb.sh): the
# theme file lists it, `mate-screensaver-command --activate` runs it in the
# locker's window, which shows the made-up desktop melting with the effect
# of the user's store (the locker hands over no screenshot, and the live
# desktop never shows), and `--deactivate` ends it.
#
#   mate-screensaver.sh BUILD_DIR PROBE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = --session ]; then
  # As nobody, on the session bus: $2 is the outer test's work folder.
  outer="$2"
  probe=""
  . "$here/../hack/common.sh"
  . "$here/common.sh"
  # Only this theme, no lock (nothing to type a password into).
  gsettings set org.mate.screensaver mode single
  gsettings set org.mate.screensaver themes "['screensavers-vitramelt']"
  gsettings set org.mate.screensaver lock-enabled false
  mate-screensaver --no-daemon >"$outer/out/locker.log" 2>&1 </dev/null &
  locker=$!
  pids+=("$locker")
  tries=0
  until mate-screensaver-command --query >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "mate-screensaver never answered: $(cat "$outer/out/locker.log")"
    sleep 0.1
  done
  mate-screensaver-command --activate >/dev/null || fail "--activate failed"
  hack_pid=""
  for _ in $(seq 100); do
    hack_pid="$(pgrep -P "$locker" -f "^$lockers_hack( |\$)" || true)"
    [ -n "$hack_pid" ] && break
    sleep 0.1
  done
  [ -n "$hack_pid" ] || fail "mate-screensaver ran no $lockers_hack: $(cat "$outer/out/locker.log")"
  tr '\0' ' ' <"/proc/$hack_pid/cmdline" >"$outer/out/hack.args"
  window="$(tr '\0' '\n' <"/proc/$hack_pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')"
  [ -n "$window" ] || fail "the hack got no XSCREENSAVER_WINDOW"
  # What the locker gives the hack: the window, and no screenshot on it.
  xprop -id "$window" _SCREENSAVER_SCREENSHOT >"$outer/out/screenshot.prop" 2>&1 || true


  wait_for_window_share "$outer/sample.png" "$window" first 50
  sleep 1.5
  window_shot "$window" second
  check_melting "$outer/sample.png" "$work/first.png" "$work/second.png"
  for picture in first second; do
    share="$(same_share "$outer/desktop.png" "$work/$picture.png")"
    [ "$share" -lt 1 ] || fail "$share % of the live desktop shows in the $picture picture"
  done
  # The stored effect darkens the picture as it melts.
  first_level="$(mean_level "$work/first.png")"
  second_level="$(mean_level "$work/second.png")"
  echo "mate-screensaver: mean level $first_level then $second_level"
  [ "$second_level" -lt "$first_level" ] || fail "the stored effect (black screen) did not darken it"

  mate-screensaver-command --deactivate >/dev/null || fail "--deactivate failed"
  wait_for_pid_end "$hack_pid" 2 || fail "the hack outlived --deactivate by 2 s"
  kill -0 "$locker" || fail "mate-screensaver ended with the hack"
  mate-screensaver-command --exit >/dev/null 2>&1 || true
  wait_for_pid_end "$locker" 5 || fail "mate-screensaver did not exit"
  exit 0
fi

build="$1"
probe="$2"
. "$here/../hack/common.sh"
. "$here/common.sh"
lockers_require mate-screensaver mate-screensaver-command gsettings dbus-run-session unshare

lockers_stage "$build"
theme="$STAGE_SHARE/applications/screensavers/vitramelt.desktop"
[ -f "$theme" ] || fail "the install has no theme file"
grep -qx "Exec=$lockers_hack --root" "$theme" || fail "the theme does not run the installed hack: $(cat "$theme")"
# Black screen, with few steps a frame, so that the melt is seen to grow.
lockers_make_home 2 200
show_known_desktop
read -r width height < <(identify -format '%w %h\n' "$work/desktop.png")
"$work/stage/usr/bin/vitrascope-sample" --size "${width}x$height" "$work/sample.png"
chmod 644 "$work"/*.png

lockers_in_session "$here/mate-screensaver.sh" --session "$work" ||
  fail "the session failed: $(cat "$work/out/locker.log" 2>/dev/null)"
echo "mate-screensaver: ran $(cat "$work/out/hack.args")"
grep -q '_SCREENSAVER_SCREENSHOT:  not found' "$work/out/screenshot.prop" &&
  echo "mate-screensaver: the window carries no screenshot"
# Nothing alarming from the hack: it names itself in any line it prints.
! grep -E '^vitramelt:|X error' "$work/out/locker.log" || fail "the hack complained"
echo "mate-screensaver: passed"
