#!/usr/bin/env bash
# What a run holds, on a headless sway: the saver's file descriptors and
# its shared memory (memfd or /dev/shm mappings, and their size) stay as
# they are while it melts frame after frame, and once it has ended none of
# the /dev/shm files it held is left (other programs' files there are
# theirs). Each output is bound once and released at the end.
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
# shm_files PID: the /dev/shm files PID maps or has open, one a line.
shm_files() {
  {
    sed -n 's#^.* \(/dev/shm/.*\)$#\1#p' "/proc/$1/maps"
    find "/proc/$1/fd" -mindepth 1 -printf '%l\n' 2>/dev/null | grep '^/dev/shm/' || true
  } | sed 's/ (deleted)$//' | sort -u
}
use_settings 0 5000 0
start_sway 640x480
start_pointer
pointer_to_middle 640x480
start_saver
wait_until_shown
sleep 1
early="$(held "$saver_pid")"
shm_files "$saver_pid" >"$work/shm-held"
sleep 2
late="$(held "$saver_pid")"
shm_files "$saver_pid" >>"$work/shm-held"
[ "$early" = "$late" ] || fail "descriptors, shared mappings and KiB went from $early to $late while it ran"
read -r _ maps _ <<<"$late"
[ "$maps" -gt 0 ] || fail "no shared memory seen: the check would see none go either"
point move 1 0
point move 30 30
expect_exit 0
left=""
while read -r file; do
  [ -e "$file" ] && left="$left $file"
done < <(sort -u "$work/shm-held")
[ -z "$left" ] || fail "left in /dev/shm:$left"

# The protocol: each wl_output global bound once, released (not destroyed)
# at the end.
start_saver WAYLAND_DEBUG=1
wait_until_shown
point move 1 0
point move 30 30
expect_exit 0
binds="$(grep -c 'bind([0-9]*, "wl_output"' "$work/saver.err" || true)"
globals="$(grep -o 'global([0-9]*, "wl_output"' "$work/saver.err" | sort -u | wc -l)"
[ "$binds" = "$globals" ] || fail "$binds binds of $globals wl_output globals"
released="$(grep -c 'wl_output@[0-9]*\.release()' "$work/saver.err" || true)"
destroyed="$(grep -c 'wl_output@[0-9]*\.destroy()' "$work/saver.err" || true)"
[ "$released" = "$binds" ] && [ "$destroyed" = 0 ] ||
  fail "of $binds outputs bound, $released released and $destroyed destroyed"
echo "resources: $early (descriptors, shared mappings, KiB) after 1 s and after 3 s; none of its /dev/shm files left; $binds output bound once and released"
