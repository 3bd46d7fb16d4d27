#!/usr/bin/env bash
# No shared memory for the saver's buffers (its files may not grow past
# 64 KiB here, and its frames need more): it says so, once, and ends with 1
# rather than run on showing nothing; the desktop stays as it was.
set -euo pipefail
. "$(dirname "$0")/common.sh"

use_settings 0 200 0
start_sway 640x480
# Ignored, the limit makes the memory's growth fail rather than kill.
(
  trap '' XFSZ
  ulimit -f 64
  exec "$saver" /s
) >"$work/saver.out" 2>"$work/saver.err" &
saver_pid=$!
pids+=("$saver_pid")
expect_exit 1 10
grep -q "no shared memory for the 640x480 buffers of output HEADLESS-1" "$work/saver.err" ||
  fail "no line said the buffers could not be made: $(cat "$work/saver.err")"
said="$(grep -c "no shared memory for the" "$work/saver.err" || true)"
[ "$said" = 1 ] || fail "the buffers' failure was said $said times"
grep -q "none of the saver's surfaces can show" "$work/saver.err" ||
  fail "no line said the saver ends: $(cat "$work/saver.err")"
wait_for_wallpaper
echo "no memory: said once, ended with 1, the desktop as it was"
