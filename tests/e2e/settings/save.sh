#!/usr/bin/env bash
# OK in the real dialog while the store is in the way, on the X server named
# by DISPLAY (run it under tests/e2e/with-xvfb.sh). The store holds 42 3 777 1;
# the dialog is changed to 55 4 999 0, then, just before OK:
#   short-lock  another process takes the store (BEGIN EXCLUSIVE) for 2.5 s:
#               the save waits it out and stores all four values, no box.
#   long-lock   the same until the box shows: the save gives up after its
#               5 s wait, the box says so, stderr says "cannot write ...
#               database is locked", and the four values are as they were.
#   refused     a trigger refuses nbCycles, as a full disk would refuse a
#               write part-way: the box, and none of the four values changed.
#
#   save.sh path/to/vitrascope CASE
set -euo pipefail

binary="$1"
case="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/save.XXXXXX")"
pid=""
holder=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
unset VITRASCOPE_BACKEND XDG_CONFIG_HOME
export VITRASCOPE_REGISTRY="$work/registry.sqlite"
store="$VITRASCOPE_REGISTRY"

fail() {
  echo "save $case: $*" >&2
  exit 1
}
. "$(dirname "$0")/dialog.sh"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A little-endian 32-bit value as SQLite's blob literal: x'88130000' for 5000.
dword_blob() {
  printf "x'%02x%02x%02x%02x'" $(( $1 & 255 )) $(( ($1 >> 8) & 255 )) \
    $(( ($1 >> 16) & 255 )) $(( ($1 >> 24) & 255 ))
}

# The four values as the sqlite3 tool reads them, in the dialog's order.
stored() {
  local name hex value values=()
  for name in threshold numEffect nbCycles isFull; do
    hex="$(sqlite3 "$store" "SELECT hex(v.data) FROM registry_values AS v
        JOIN registry_keys AS k ON k.id = v.key_id
        WHERE k.root = 2147483649 AND k.path = 'Software\\Vitrascope' AND v.name = '$name'")"
    value=$(( 16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2} ))
    values+=("$value")
  done
  echo "${values[*]}"
}

# The first start makes the store (offscreen: no window), then the values go in.
VITRASCOPE_BACKEND=offscreen "$binary" /x >/dev/null 2>&1 || fail "could not make the store"
for pair in threshold:42 numEffect:3 nbCycles:777 isFull:1; do
  sqlite3 "$store" "INSERT INTO registry_values (key_id, name, type, data)
      SELECT id, '${pair%%:*}', 4, $(dword_blob "${pair#*:}") FROM registry_keys
      WHERE root = 2147483649 AND path = 'Software\\Vitrascope'"
done
[ "$(stored)" = "42 3 777 1" ] || fail "the store holds $(stored)"

# Another process's exclusive lock, from now until release_lock.
hold_lock() {
  mkfifo "$work/hold"
  sqlite3 "$store" <"$work/hold" >/dev/null 2>&1 &
  holder=$!
  exec 7>"$work/hold"
  echo "BEGIN EXCLUSIVE;" >&7
  for _ in $(seq 100); do
    sqlite3 "$store" "SELECT count(*) FROM sqlite_master" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the store never got locked"
}
release_lock() {
  echo "ROLLBACK;" >&7
  exec 7>&-
  wait "$holder" 2>/dev/null || true
  holder=""
}

# The save failure box's window, or "" while it is not shown.
box() { xdotool search --onlyvisible --name '^VITRASCOPE$' 2>/dev/null | head -n1 || true; }

# Waits up to $1 ms from `ok_at` for the run to end or the box to show;
# sets `outcome` to "exit" or "box" ("" when neither) and `elapsed`.
watch_save() {
  outcome=""
  while [ $(( $(now_ms) - ok_at )) -lt "$1" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then outcome=exit; break; fi
    if [ -n "$(box)" ]; then outcome=box; break; fi
    sleep 0.05
  done
  elapsed=$(( $(now_ms) - ok_at ))
}

# Waits for the run to end; its exit code must be 1, the dialog's.
wait_exit() {
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 1 ] || fail "exit code $status, expected 1; stderr: $(cat "$work/err.log")"
}

# The box must show and wait for its answer; then stderr must be one line
# naming the store and saying each of the arguments.
expect_box() {
  [ "$outcome" = box ] || fail "no box after ${elapsed} ms ($outcome); stderr: $(cat "$work/err.log")"
  sleep 0.3
  kill -0 "$pid" 2>/dev/null || fail "the box did not wait for its answer"
  local lines text
  lines="$(wc -l <"$work/err.log")"
  [ "$lines" -eq 1 ] || fail "expected one line on stderr, got $lines: $(cat "$work/err.log")"
  for text in "cannot write the registry store \"$store\"" "$@"; do
    grep -qF "$text" "$work/err.log" || fail "stderr does not say '$text': $(cat "$work/err.log")"
  done
}

"$binary" /c >"$work/out.log" 2>"$work/err.log" &
pid=$!
dialog_origin "$(wait_for_dialog "$work/err.log")"
click $((47 + 34)) $((58 + 7))       # the effect list: one below "hyper zarb"
xdotool key Down Return
sleep 0.2
click $((47 + 34)) $((76 + 7))       # Threshold
xdotool key ctrl+a
xdotool type --delay 30 '55'
click $((47 + 34)) $((94 + 7))       # Cycles
xdotool key ctrl+a
xdotool type --delay 30 '999'
click $((47 + 8)) $((114 + 4))       # IsFull, ticked until now

case "$case" in
  short-lock | long-lock) hold_lock ;;
  refused)
    sqlite3 "$store" "
      CREATE TRIGGER refuse_insert BEFORE INSERT ON registry_values WHEN NEW.name = 'nbCycles'
        BEGIN SELECT RAISE(ABORT, 'no room for nbCycles'); END;
      CREATE TRIGGER refuse_update BEFORE UPDATE ON registry_values WHEN NEW.name = 'nbCycles'
        BEGIN SELECT RAISE(ABORT, 'no room for nbCycles'); END;"
    ;;
  *) fail "unknown case" ;;
esac
ok_at=$(now_ms)
click $((86 + 15)) $((138 + 5))      # OK

case "$case" in
  short-lock)
    watch_save 2500
    [ -z "$outcome" ] || fail "the save did not wait for the lock: $outcome after $elapsed ms"
    release_lock
    watch_save 10000
    [ "$outcome" = exit ] || fail "the save did not end once the lock went: $outcome after $elapsed ms"
    wait_exit
    [ ! -s "$work/err.log" ] || fail "the save reported: $(cat "$work/err.log")"
    [ "$(stored)" = "55 4 999 0" ] || fail "the store holds $(stored), expected 55 4 999 0"
    ;;
  long-lock)
    watch_save 10000
    expect_box "database is locked"
    # Its own wait, not the start's one second.
    [ "$elapsed" -ge 4900 ] || fail "the save gave up after $elapsed ms"
    release_lock
    xdotool key Return
    wait_exit
    [ "$(stored)" = "42 3 777 1" ] || fail "the store holds $(stored), expected 42 3 777 1"
    ;;
  refused)
    watch_save 10000
    expect_box "no room for nbCycles"
    xdotool key Return
    wait_exit
    [ "$(stored)" = "42 3 777 1" ] || fail "the store holds $(stored), expected 42 3 777 1"
    ;;
esac
echo "save $case: passed (${outcome} after ${elapsed} ms from OK)"
