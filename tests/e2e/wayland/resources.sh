#!/usr/bin/env bash
# What a run holds, on a headless sway: the saver's file descriptors and
# shared-memory files (memfd or /dev/shm) stay as many while it melts
# frame after frame, and once it has ended nothing of it is left in
# /dev/shm.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# held PID: "FDS SHM" — its descriptors, and those of them that are shared
# memory (memfd: or /dev/shm).
held() {
  local fds shm
  fds="$(fd_count "$1")"
  shm="$(ls -l "/proc/$1/fd" 2>/dev/null | grep -c -e 'memfd:' -e '/dev/shm/' || true)"
  echo "$fds $shm"
}
use_settings 0 5000 0
start_sway 640x480
start_pointer
pointer_to_middle 640x480
ls /dev/shm >"$work/shm-before"
start_saver
wait_until_shown
sleep 1
early="$(held "$saver_pid")"
sleep 2
late="$(held "$saver_pid")"
[ "$early" = "$late" ] || fail "descriptors and shared memory went from $early to $late while it ran"
point move 1 0
point move 30 30
expect_exit 0
ls /dev/shm >"$work/shm-after"
diff "$work/shm-before" "$work/shm-after" >/dev/null ||
  fail "left in /dev/shm: $(comm -13 "$work/shm-before" "$work/shm-after")"
echo "resources: $early (descriptors, shared memory) after 1 s and after 3 s; /dev/shm as before"
