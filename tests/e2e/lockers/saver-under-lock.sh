#!/usr/bin/env bash
# The saver started while a screen locker holds the screen, on this X server
# (tests/e2e/with-xvfb.sh), the locker run for real as nobody:
#   saver-under-lock.sh SAVER PROBE xscreensaver
#       XScreenSaver's daemon, locked with xscreensaver-command -lock
#   saver-under-lock.sh SAVER PROBE xsecurelock
#       xsecurelock
# `SAVER /s` must make no window over the lock and end by itself with
# exit code 0 and one line that says why; the lock stays up.
set -euo pipefail
saver="$1"
probe="$2"
case_name="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../hack/xscreensaver-session.sh
. "$here/../hack/xscreensaver-session.sh"
# shellcheck source=../hack/common.sh
. "$here/../hack/common.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "$(basename "$0"): skipped: the locker runs as nobody, which needs root (CI runs the" \
    "tests as root)"
  exit 77
fi
for program in "$case_name" xdotool; do
  command -v "$program" >/dev/null || {
    echo "$(basename "$0"): skipped: $program is not installed (scripts/setup.sh installs it)"
    exit 77
  }
done

grabs_held() { [ "$("$probe" grabs 2>/dev/null)" = "keyboard=held pointer=held" ]; }
wait_for_lock() {
  for _ in $(seq 200); do
    grabs_held && return 0
    sleep 0.1
  done
  fail "the $case_name lock never held the keyboard and pointer"
}

case "$case_name" in
  xscreensaver)
    xss_make_home "$work/home" /bin/true
    xss_start_daemon || fail "no daemon"
    xss_command -lock >/dev/null || fail "xscreensaver-command -lock failed"
    wait_for_lock
    xprop -root _SCREENSAVER_STATUS | grep -q ' = ' || fail "no _SCREENSAVER_STATUS on the root"
    ;;
  xsecurelock)
    mkdir -p "$work/home"
    chown nobody:nogroup "$work/home"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i HOME="$work/home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
      XSECURELOCK_SAVER=/bin/true xsecurelock >"$work/locker.log" 2>&1 </dev/null &
    pids+=($!)
    wait_for_lock
    ;;
  *) fail "unknown case $case_name" ;;
esac

status=0
VITRASCOPE_REGISTRY="$work/registry.sqlite" timeout 30 "$saver" /s >"$work/out" 2>"$work/err" ||
  status=$?
[ "$status" = 0 ] || fail "under the lock: exit code $status, not 0 (124: it never ended)" \
  "$(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "stderr is not one line: $(cat "$work/err")"
grep -q "^vitrascope: the screen is locked" "$work/err" || fail "no reason: $(cat "$work/err")"
if xdotool search --name '^Vitrascope$' >/dev/null 2>&1; then fail "a window was made"; fi
grabs_held || fail "the lock no longer holds the screen"
echo "$(basename "$0"): $case_name: $(cat "$work/err")"
