#!/usr/bin/env bash
# One real run of `vitrascope /s` on a headless sway under Valgrind
# memcheck: a few frames, ended by a move. It must end with 0, with no
# memory error, no definite leak, and no file descriptor it opened still
# open at its exit.
set -euo pipefail
. "$(dirname "$0")/common.sh"
need_tools valgrind

# Few steps a frame: memcheck runs the saver some fifty times slower.
use_settings 3 200 1
start_sway 640x480
start_pointer
pointer_to_middle 640x480
log="$work/memcheck.log"
shot before-saver HEADLESS-1
VITRASCOPE_WAYLAND_STATS=1 valgrind --tool=memcheck --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite --error-exitcode=99 \
  --track-fds=yes --log-file="$log" "$saver" /s >"$work/saver.out" 2>"$work/saver.err" 5>&- &
saver_pid=$!
pids+=("$saver_pid")
wait_until_shown 60
sleep 3
point move 1 0
point move 40 0
wait_for_exit "$saver_pid" 60 || fail "the saver did not end after the move; $(cat "$work/saver.err")"

grep -q "ERROR SUMMARY: 0 errors" "$log" || fail "memcheck found errors:
$(cat "$log")"
grep -Eq "definitely lost: 0 bytes|no leaks are possible|All heap blocks were freed" "$log" ||
  fail "memcheck found a definite leak:
$(cat "$log")"
# Open at its exit: only what it was given (the standard three, and what
# the shell or CTest left open), nothing it opened itself.
opened="$(awk '/Open (file descriptor|AF_UNIX socket)/ { held = $0; next }
               held != "" { if ($0 !~ /inherited from parent/) print held; held = "" }' "$log")"
[ -z "$opened" ] || fail "file descriptors it opened are still open at its exit:
$opened
$(sed -n '/FILE DESCRIPTORS/,/HEAP SUMMARY/p' "$log")"
[ "$status" -eq 0 ] || fail "exit code $status; stderr: $(cat "$work/saver.err")
$(cat "$log")"
stat_frames="$(stat_of completed)"
[ "${stat_frames:-0}" -ge 3 ] || fail "only ${stat_frames:-no} frames: $(cat "$work/saver.err")"
echo "valgrind: $stat_frames frames, no memory error, no definite leak, no descriptor of its own left; $(grep -E 'total heap usage' "$log" | sed 's/^==[0-9]*== *//')"
