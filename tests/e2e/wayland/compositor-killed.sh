#!/usr/bin/env bash
# The compositor killed while the saver runs: it ends with 1 and one line on
# stderr, within a second.
set -euo pipefail
. "$(dirname "$0")/common.sh"

use_settings 0 2000 0
start_sway 640x480
start_saver
wait_until_shown
sleep 0.5
killed="${EPOCHREALTIME/./}"
kill -9 "$sway_pid"
while kill -0 "$saver_pid" 2>/dev/null && [ "$(ps -o stat= -p "$saver_pid" | cut -c1)" != Z ]; do
  [ $(( ${EPOCHREALTIME/./} - killed )) -lt 1000000 ] || fail "the saver still ran a second after"
  sleep 0.01
done
took=$(( (${EPOCHREALTIME/./} - killed) / 1000 ))
wait "$sway_pid" 2>/dev/null || true
sway_pid=""
expect_exit 1
grep -v '^wayland-stats:' "$work/saver.err" >"$work/lines" || true
[ "$(wc -l <"$work/lines")" = 1 ] || fail "expected one line on stderr, got: $(cat "$work/saver.err")"
echo "compositor-killed: exit 1 after ${took} ms: $(cat "$work/lines")"
