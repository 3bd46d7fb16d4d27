#!/usr/bin/env bash
# The installed hack under the real xsecurelock, as nobody with a HOME and a
# session bus of its own, on this X server (tests/e2e/with-xvfb.sh):
# XSECURELOCK_SAVER naming the hack runs it in the lock's window, which shows
# the made-up desktop melting with the effect of the user's store (the locker
# hands over no screenshot, and the live desktop never shows), and ending
# the locker's process (SIGTERM) ends the hack.
#
#   xsecurelock.sh BUILD_DIR PROBE lock
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = --session ]; then
  # As nobody, on the session bus: $2 is the outer test's work folder.
  outer="$2"
  probe=""
  # shellcheck source=../hack/common.sh
  . "$here/../hack/common.sh"
  # shellcheck source=common.sh
  . "$here/common.sh"
  XSECURELOCK_SAVER="$lockers_hack" xsecurelock >"$outer/out/locker.log" 2>&1 </dev/null &
  locker=$!
  pids+=("$locker")
  # One helper per monitor runs the saver.
  lockers_find_hack saver_multiplex ||
    fail "xsecurelock ran no $lockers_hack: $(cat "$outer/out/locker.log")"
  check_locker_melt
  kill -TERM "$locker"
  lockers_check_ended "xsecurelock's SIGTERM"
  wait_for_pid_end "$locker" 2 || fail "xsecurelock outlived its SIGTERM by 2 s"
  exit 0
fi

build="$1"
probe="$2" # for show_known_desktop
# shellcheck source=../hack/common.sh
. "$here/../hack/common.sh"
# shellcheck source=common.sh
. "$here/common.sh"
lockers_require xsecurelock dbus-run-session unshare
lockers_prepare "$build"
lockers_in_session "$here/xsecurelock.sh" --session "$work" ||
  fail "the session failed: $(cat "$work/out/locker.log" 2>/dev/null)"
lockers_report xsecurelock
