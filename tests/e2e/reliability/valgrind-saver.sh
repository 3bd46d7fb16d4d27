#!/usr/bin/env bash
# One real full-screen run (/s) of the saver under Valgrind memcheck, on the
# X server named by DISPLAY (run it under tests/e2e/with-xvfb.sh): a few
# frames at a small step count, ended by the mouse through xdotool. It must
# end with exit code 0, no memory error and no definite leak.
#
#   valgrind-saver.sh path/to/vitrascope
set -euo pipefail
binary="$1"
. "$(dirname "$0")/common.sh"

command -v valgrind >/dev/null || fail "valgrind is not installed (scripts/setup.sh installs it)"
# Few steps per frame: memcheck runs the saver some fifty times slower.
put_settings "$VITRASCOPE_REGISTRY" 20 3 200 1

xdotool mousemove 100 100
log="$work/memcheck.log"
VITRASCOPE_X11_STATS=1 valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --error-exitcode=99 --track-fds=no \
  --log-file="$log" "$binary" /s >"$work/out.log" 2>"$work/err.log" &
saver=$!
pids+=("$saver")

window="$(wait_for_window Vitrascope 60)"
[ -n "$window" ] || fail "no saver window under valgrind; $(cat "$work/err.log" "$log")"
# Let it melt for a few frames, then end it the way a user does.
sleep 3
kill -0 "$saver" 2>/dev/null || fail "the saver ended by itself; $(cat "$work/err.log" "$log")"
xdotool mousemove 400 300
sleep 0.3
xdotool mousemove 100 100
wait_for_exit "$saver" 60 || fail "the saver did not end after the mouse moved"

grep -q "ERROR SUMMARY: 0 errors" "$log" || fail "memcheck found errors:
$(cat "$log")"
grep -Eq "definitely lost: 0 bytes|no leaks are possible|All heap blocks were freed" "$log" ||
  fail "memcheck found a definite leak:
$(cat "$log")"
[ "$status" -eq 0 ] || fail "exit code $status; stderr: $(cat "$work/err.log")
$(cat "$log")"
frames="$(sed -n 's/.*x11 stats: frames=\([0-9]*\).*/\1/p' "$work/err.log")"
[ "${frames:-0}" -ge 3 ] || fail "only ${frames:-no} frames ran; stderr: $(cat "$work/err.log")"
echo "valgrind-saver: $frames frames, no memory error, no definite leak; $(grep -E 'total heap usage' "$log" | sed 's/^==[0-9]*== *//')"
