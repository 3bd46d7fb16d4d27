#!/usr/bin/env bash
# SIGTERM (how the screen saver daemon ends its hacks) while the saver makes
# its shared-memory segment: held between shmget and the attach by
# VITRASCOPE_TEST_SHM_PAUSE_MS, the saver is sent SIGTERM; once it is gone,
# no segment it made may be left in the system (ipcs -m).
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

for mode in /s debug; do
  # Emptied first: the last round's pause line is not this one's.
  : >"$work/err.log"
  VITRASCOPE_TEST_SHM_PAUSE_MS=1500 "$binary" "$mode" >"$work/out.log" 2>"$work/err.log" &
  saver=$!
  pids+=("$saver")
  for _ in $(seq 200); do
    grep -q "test pause after shmget" "$work/err.log" && break
    sleep 0.05
  done
  grep -q "test pause after shmget" "$work/err.log" || fail "$mode: never paused; $(cat "$work/err.log")"
  [ -n "$(segments_of "$saver")" ] || fail "$mode: no segment of the saver's during the pause"
  kill -TERM "$saver"
  wait_for_exit "$saver" 10 || fail "$mode: SIGTERM did not end it"
  [ "$status" -eq 143 ] || fail "$mode: ended with $status, not by SIGTERM; $(cat "$work/err.log")"
  left="$(segments_of "$saver")"
  if [ -n "$left" ]; then
    for id in $left; do ipcrm -m "$id" 2>/dev/null || true; done
    fail "$mode: the segments $left outlived the saver"
  fi
  echo "shm-segment-on-term: $mode: no segment left after SIGTERM"
done
