#!/usr/bin/env bash
# The saver beside a real screen lock (swaylock) on a headless sway, whose
# lock is one more overlay surface with the input inhibitor:
#   lock.sh during  swayidle with the README's lines: the saver on idle, the
#                   lock 2 s later; the saver is gone within 1 s of the lock
#                   holding the seat, then only the lock's colour shows, and
#                   once unlocked the desktop is back.
#   lock.sh before  the lock up first, then `vitrascope /s`: nothing but the
#                   lock ever shows, the saver ends with 0, and once unlocked
#                   the desktop is back (not a melt of the lock).
set -euo pipefail
. "$(dirname "$0")/common.sh"
need_tools swaylock swayidle

lock_colour=00ff00
use_settings 0 2000 0
start_sway 640x480
convert -size 640x480 "xc:#$lock_colour" "$work/lock.png" || fail "convert failed"
start_pointer
pointer_to_middle 640x480

# lock_pid: the swaylock that holds this sway's seat (it leaves its starter
# once it has locked), found by the runtime folder in its environment; of
# its two processes, the one that catches SIGUSR1 (the other checks
# passwords).
lock_pid() {
  local proc caught
  for proc in /proc/[0-9]*; do
    [ "$(cat "$proc/comm" 2>/dev/null)" = swaylock ] || continue
    caught="$(sed -n 's/^SigCgt:[[:space:]]*//p' "$proc/status" 2>/dev/null)"
    [ -n "$caught" ] || continue
    (( (0x$caught >> 9) & 1 )) || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" ||
      continue
    echo "${proc#/proc/}"
    return 0
  done
  return 1
}
# only_lock_for MICROSECONDS WHEN: every shot over MICROSECONDS shows the lock's colour only.
only_lock_for() {
  local until=$(( ${EPOCHREALTIME/./} + $1 )) count shots=0
  while [ "${EPOCHREALTIME/./}" -lt "$until" ]; do
    shot locked HEADLESS-1
    shots=$((shots + 1))
    count="$(differing "$work/lock.png" "$work/locked.png")"
    [ "$count" = 0 ] || fail "$2: shot $shots shows more than the lock ($count pixels differ)"
    sleep 0.05
  done
}
unlock() {
  local pid
  pid="$(lock_pid)" || fail "no swaylock holds the seat"
  kill -USR1 "$pid"
  desktop_again
}

case "$1" in
  during)
    # The README's line as it stands, with short timeouts; `vitrascope` and
    # `swaylock` on its PATH note the saver's pid and when the lock held
    # the seat (swaylock -f returns then), and the lock has a known colour.
    readme="$(dirname "$0")/../../../README.md"
    line="$(grep -o "swayidle -w timeout 300 'vitrascope /s &'.*" "$readme" | head -n1)"
    [ -n "$line" ] || fail "the README has no swayidle line with a lock"
    line="${line/timeout 300/timeout 2}"
    line="${line/timeout 600/timeout 4}"
    mkdir "$work/bin"
    cat >"$work/bin/vitrascope" <<CMD
#!/bin/sh
echo \$\$ >"$work/saver.pid"
exec env VITRASCOPE_WAYLAND_STATS=1 "$saver" "\$@" 2>"$work/saver.err"
CMD
    cat >"$work/bin/swaylock" <<CMD
#!/bin/bash
$(command -v swaylock) "\$@" -c $lock_colour
code=\$?
echo "\${EPOCHREALTIME/./}" >"$work/lock.held"
exit \$code
CMD
    chmod 755 "$work/bin/vitrascope" "$work/bin/swaylock"
    shot before-saver HEADLESS-1
    PATH="$work/bin:$PATH" bash -c "exec $line" >"$work/swayidle.log" 2>&1 &
    idle_pid=$!
    pids+=("$idle_pid")
    deadline=$((SECONDS + 20))
    until [ -s "$work/saver.pid" ]; do
      [ $SECONDS -lt $deadline ] || fail "swayidle never started the saver: $(cat "$work/swayidle.log")"
      sleep 0.05
    done
    saver_pid="$(cat "$work/saver.pid")"
    wait_until_shown
    until [ -s "$work/lock.held" ]; do
      [ $SECONDS -lt $deadline ] || fail "swayidle never locked: $(cat "$work/swayidle.log")"
      sleep 0.02
    done
    # The saver is not our child here: gone, or a zombie nobody reaped yet.
    deadline=$((SECONDS + 10))
    while kill -0 "$saver_pid" 2>/dev/null && [ "$(ps -o stat= -p "$saver_pid" | cut -c1)" != Z ]; do
      [ $SECONDS -lt $deadline ] || fail "the saver still runs under the lock: $(cat "$work/saver.err")"
      sleep 0.01
    done
    gone="${EPOCHREALTIME/./}"
    after_ms=$(( (gone - $(cat "$work/lock.held")) / 1000 ))
    [ "$after_ms" -le 1000 ] || fail "the saver went $after_ms ms after the lock held the seat"
    grep -q "screen lock" "$work/saver.err" || fail "no line said why the saver ended: $(cat "$work/saver.err")"
    only_lock_for 2000000 "once the saver had gone"
    unlock
    kill "$idle_pid"
    echo "lock during: the saver went $after_ms ms after the lock held the seat; then only the lock showed; the desktop came back"
    ;;
  before)
    swaylock -f -c "$lock_colour" || fail "swaylock did not lock"
    wait_for_picture "$work/lock.png" locked HEADLESS-1
    start_saver
    # The covers show what they captured, the lock, and must end unseen.
    only_lock_for 1500000 "with the saver started under the lock"
    expect_exit 0 10
    grep -q "screen lock" "$work/saver.err" || fail "no line said why the saver ended: $(cat "$work/saver.err")"
    only_lock_for 500000 "once the saver had gone"
    unlock
    echo "lock before: the saver under the lock showed nothing and ended with 0; the desktop came back"
    ;;
  *) fail "unknown case $1" ;;
esac
