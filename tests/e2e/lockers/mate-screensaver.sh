#!/usr/bin/env bash
# The installed hack under MATE's real screensaver, as nobody with a HOME and
# a session bus of its own, on this X server (tests/e2e/with-xvfb.sh):
#   mate-screensaver.sh BUILD_DIR PROBE screensaver
#       the theme file lists it, `mate-screensaver-command --activate` runs
#       it in the locker's window, which shows the made-up desktop melting
#       with the effect of the user's store (the locker hands over no
#       screenshot, and the live desktop never shows), and `--deactivate`
#       ends it
#   mate-screensaver.sh BUILD_DIR PROBE preferences
#       "Screensaver Preferences" lists the theme and, with it chosen before
#       the dialog opens or while it shows, runs the hack in its preview,
#       which melts; closing the dialog ends it
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh" "$@"

if [ "${1:-}" = --session ]; then
  # As nobody, on the session bus: $2 is the outer test's work folder, $3
  # the case.
  # This theme alone, and no lock (nothing to type a password into).
  gsettings set org.mate.screensaver mode single
  gsettings set org.mate.screensaver themes "['screensavers-vitramelt']"
  gsettings set org.mate.screensaver lock-enabled false
  if [ "$3" = preferences ]; then
    # The theme chosen before the dialog opens (its preview widget may still
    # be growing when the hack starts, and the hack follows it), then while
    # it shows, where the theme is found in the dialog's list by its id.
    for chosen in before while-shown; do
      [ "$chosen" = before ] || gsettings set org.mate.screensaver themes "[]"
      mate-screensaver-preferences >>"$outer/out/locker.log" 2>&1 </dev/null &
      dialog=$!
      pids+=("$dialog")
      [ -n "$(wait_for_window "Screensaver Preferences")" ] || fail "the preferences never showed"
      gsettings set org.mate.screensaver themes "['screensavers-vitramelt']"
      lockers_find_hacks '^mate-screensaver-preferences' 1 ||
        fail "the preferences previewed no $lockers_hack: $(cat "$outer/out/locker.log")"
      # Two pictures of the preview half a second apart differ.
      window_shot "${HACK_WINDOWS[0]}" first
      sleep 0.5
      window_shot "${HACK_WINDOWS[0]}" second
      share="$(same_share "$work/first.png" "$work/second.png")"
      echo "mate-screensaver: theme chosen $chosen: the preview's pictures half a second apart are $share % alike"
      [ "$share" -lt 100 ] || fail "the preview does not melt (theme chosen $chosen)"
      kill -TERM "$dialog"
      lockers_check_ended "the dialog's end"
      wait "$dialog" 2>/dev/null || true
    done
    exit 0
  fi
  # --debug logs what the hack prints, as "command output: ...".
  mate-screensaver --no-daemon --debug >"$outer/out/locker.log" 2>&1 </dev/null &
  locker=$!
  pids+=("$locker")
  tries=0
  until mate-screensaver-command --query >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "mate-screensaver never answered: $(cat "$outer/out/locker.log")"
    sleep 0.1
  done
  mate-screensaver-command --activate >/dev/null || fail "--activate failed"
  lockers_find_hacks '^mate-screensaver' 1 ||
    fail "mate-screensaver ran no $lockers_hack: $(cat "$outer/out/locker.log")"
  check_locker_melt
  mate-screensaver-command --deactivate >/dev/null || fail "--deactivate failed"
  lockers_check_ended --deactivate
  kill -0 "$locker" || fail "mate-screensaver ended with the hack"
  mate-screensaver-command --exit >/dev/null 2>&1 || true
  wait_for_pid_end "$locker" 5 || fail "mate-screensaver did not exit"
  exit 0
fi

lockers_require mate-screensaver mate-screensaver-command gsettings dbus-run-session unshare
lockers_prepare "$build"
theme="$STAGE_SHARE/applications/screensavers/vitramelt.desktop"
[ -f "$theme" ] || fail "the install has no theme file"
grep -qx "Exec=$lockers_hack --root" "$theme" || fail "the theme does not run the installed hack: $(cat "$theme")"
lockers_in_session "$here/mate-screensaver.sh" --session "$work" "$case_name" ||
  fail "the session failed: $(cat "$work/out/locker.log" 2>/dev/null)"
lockers_report mate-screensaver
