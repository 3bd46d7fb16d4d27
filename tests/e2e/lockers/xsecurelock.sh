#!/usr/bin/env bash
# The installed hack under the real xsecurelock, as nobody with a HOME and a
# session bus of its own, on this X server (tests/e2e/with-xvfb.sh):
#   xsecurelock.sh BUILD_DIR PROBE lock
#       XSECURELOCK_SAVER naming the hack runs it in the lock's window,
#       which shows the made-up desktop melting with the effect of the
#       user's store (the locker hands over no screenshot, and the live
#       desktop never shows), and ending the locker's process (SIGTERM)
#       ends the hack
#   xsecurelock.sh BUILD_DIR PROBE monitors
#       the same on two monitors (xrandr --setmonitor): one hack each, each
#       melting the made-up desktop in its own monitor's window
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh" "$@"

if [ "${1:-}" = --session ]; then
  # As nobody, on the session bus: $2 is the outer test's work folder, $3
  # how many monitors there are.
  XSECURELOCK_SAVER="$lockers_hack" xsecurelock >"$outer/out/locker.log" 2>&1 </dev/null &
  locker=$!
  pids+=("$locker")
  # One helper per monitor runs the saver.
  lockers_find_hacks saver_multiplex "$3" ||
    fail "xsecurelock ran ${#HACK_PIDS[@]} of $3 $lockers_hack: $(cat "$outer/out/locker.log")"
  check_locker_melt
  # xsecurelock runs its helpers in sessions of their own, each with a
  # placeholder keeping its process group.
  sessions=()
  for pid in "${HACK_PIDS[@]}"; do
    sessions+=("$(ps -o sid= -p "$pid" | tr -d ' ')")
    sessions+=("$(ps -o sid= -p "$(ps -o ppid= -p "$pid" | tr -d ' ')" | tr -d ' ')")
  done
  kill -TERM "$locker"
  lockers_check_ended "xsecurelock's SIGTERM"
  wait_for_pid_end "$locker" 2 || fail "xsecurelock outlived its SIGTERM by 2 s"
  # Its placeholders outlive it; they are the locker's, not the hack's.
  sleep 0.2
  for sid in $(printf '%s\n' "${sessions[@]}" | sort -u); do
    for pid in $(ps -s "$sid" -o pid=,stat= | awk '$2 !~ /^Z/ { print $1 }'); do
      echo "xsecurelock: ended its leftover $(ps -o args= -p "$pid") ($pid)"
      kill "$pid" 2>/dev/null || true
    done
  done
  exit 0
fi

lockers_require xsecurelock dbus-run-session unshare
monitors=1
size=""
if [ "$case_name" = monitors ]; then
  read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
  half=$((width / 2))
  xrandr --setmonitor L "$half/100x$height/100+0+0" screen >/dev/null
  xrandr --setmonitor R "$half/100x$height/100+$half+0" none >/dev/null
  monitors=2
  size="${half}x$height"
fi
lockers_prepare "$build" "$size"
lockers_in_session "$here/xsecurelock.sh" --session "$work" "$monitors" ||
  fail "the session failed: $(cat "$work/out/locker.log" 2>/dev/null)"
lockers_report xsecurelock
