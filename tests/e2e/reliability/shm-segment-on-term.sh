#!/usr/bin/env bash
# The saver ended while it makes its shared memory, held between its
# creation and the attach by VITRASCOPE_TEST_SHM_PAUSE_MS:
# - System V segments (VITRASCOPE_X11_SHM_SYSV=1, the way for a server
#   without MIT-SHM 1.2): SIGTERM, how the screen saver daemon ends its
#   hacks; once the saver is gone, no segment it made may be left in the
#   system (ipcs -m).
# - memfds (the server takes them, as Xvfb does): SIGKILL, which nothing
#   holds back; the saver never makes a System V segment at all.
#
#   shm-segment-on-term.sh path/to/vitrascope
set -euo pipefail
binary="$1"
. "$(dirname "$0")/common.sh"
command -v ipcs >/dev/null || fail "needs ipcs (util-linux)"

# The ids of the segments process $1 made.
segments_of() {
  ipcs -m -p | awk -v pid="$1" '$3 == pid { print $1 }'
}

# start_paused MADE MODE [VARIABLE=VALUE]: the saver in MODE, held after
# it made its shared memory (MADE: shmget or memfd_create); sets saver.
start_paused() {
  local made="$1" mode="$2"
  shift 2
  # Emptied first: the last round's pause line is not this one's.
  : >"$work/err.log"
  env "$@" VITRASCOPE_TEST_SHM_PAUSE_MS=1500 "$binary" "$mode" >"$work/out.log" \
    2>"$work/err.log" &
  saver=$!
  pids+=("$saver")
  for _ in $(seq 200); do
    grep -q "test pause after $made" "$work/err.log" && return 0
    sleep 0.05
  done
  fail "$mode: never paused after $made; $(cat "$work/err.log")"
}

# check_none_left MODE HOW: no segment of the saver's outlived it.
check_none_left() {
  local left
  left="$(segments_of "$saver")"
  if [ -n "$left" ]; then
    for id in $left; do ipcrm -m "$id" 2>/dev/null || true; done
    fail "$1: the segments $left outlived the saver's $2"
  fi
  echo "shm-segment-on-term: $1: no segment left after $2"
}

for mode in /s debug; do
  start_paused shmget "$mode" VITRASCOPE_X11_SHM_SYSV=1
  [ -n "$(segments_of "$saver")" ] || fail "$mode: no segment of the saver's during the pause"
  kill -TERM "$saver"
  wait_for_exit "$saver" 10 || fail "$mode: SIGTERM did not end it"
  [ "$status" -eq 143 ] || fail "$mode: ended with $status, not by SIGTERM; $(cat "$work/err.log")"
  check_none_left "$mode" SIGTERM
done

for mode in /s debug; do
  start_paused memfd_create "$mode"
  kill -KILL "$saver"
  wait_for_exit "$saver" 10 || fail "$mode: SIGKILL did not end it"
  check_none_left "$mode (memfds)" SIGKILL
done
