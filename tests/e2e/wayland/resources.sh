#!/usr/bin/env bash
# What a run holds, on a headless sway: the saver's file descriptors and
# its shared memory (memfd or /dev/shm mappings, and their size) stay as
# they are while it melts frame after frame, and once it has ended nothing
# of it is left in /dev/shm.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# held PID: "FDS MAPS KIB": its descriptors, and the shared memory it has
# mapped (memfd or /dev/shm, which outlive their descriptors): how many
# mappings, how many KiB.
held() {
  local range rest maps=0 kib=0
  while read -r range rest; do
    case "$rest" in
      *" /memfd:"* | *" /dev/shm/"*)
        maps=$((maps + 1))
        kib=$((kib + (0x${range#*-} - 0x${range%-*}) / 1024))
        ;;
    esac
  done <"/proc/$1/maps"
  echo "$(fd_count "$1") $maps $kib"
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
[ "$early" = "$late" ] || fail "descriptors, shared mappings and KiB went from $early to $late while it ran"
read -r _ maps _ <<<"$late"
[ "$maps" -gt 0 ] || fail "no shared memory seen: the check would see none go either"
point move 1 0
point move 30 30
expect_exit 0
ls /dev/shm >"$work/shm-after"
diff "$work/shm-before" "$work/shm-after" >/dev/null ||
  fail "left in /dev/shm: $(comm -13 "$work/shm-before" "$work/shm-after")"
echo "resources: $early (descriptors, shared mappings, KiB) after 1 s and after 3 s; /dev/shm as before"
