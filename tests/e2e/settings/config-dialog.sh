#!/usr/bin/env bash
# The configuration dialog end to end, on the X server named by DISPLAY (run
# it under tests/e2e/with-xvfb.sh): `vitrascope /c`, a real user's clicks and
# keys through xdotool, OK, then the stored values read with the sqlite3 tool
# and by a second start.
#
#   config-dialog.sh path/to/vitrascope
set -euo pipefail

binary="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/config-dialog.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The default location, below a configuration folder that does not exist yet.
unset VITRASCOPE_REGISTRY VITRASCOPE_BACKEND
export XDG_CONFIG_HOME="$work/config"
store="$XDG_CONFIG_HOME/vitrascope/registry.sqlite"

fail() {
  echo "config-dialog: $*" >&2
  exit 1
}
. "$(dirname "$0")/dialog.sh"

# Starts the dialog and sets X and Y to its top-left corner on the screen.
open_dialog() {
  "$binary" /c >"$work/run.log" 2>&1 &
  pid=$!
  dialog_origin "$(wait_for_dialog "$work/run.log")"
}

# Waits for the run to end; its exit code must be 1.
wait_exit() {
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 1 ] || fail "exit code $status, expected 1; log: $(cat "$work/run.log")"
}

# The stored value as a signed 32-bit number, from the sqlite3 tool alone.
stored() {
  local hex
  hex="$(sqlite3 "$store" "SELECT hex(v.data) FROM registry_values AS v
      JOIN registry_keys AS k ON k.id = v.key_id
      WHERE k.root = 2147483649 AND k.path = 'Software\\Vitrascope' AND v.name = '$1'
        AND v.type = 4")"
  [ ${#hex} -eq 8 ] || { echo "missing"; return; }
  local value=$(( 16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2} ))
  (( value >= 2147483648 )) && value=$(( value - 4294967296 ))
  echo "$value"
}

expect_stored() {
  local got
  got="$(stored "$1")"
  [ "$got" = "$2" ] || fail "$1 is $got, expected $2 ($3)"
}

# 1. First start: pick "hyper zarb" (third below the current "medium"),
#    type a threshold (a letter is refused: digits only) and a step count,
#    tick the box, OK.
open_dialog
[ -f "$store" ] || fail "the first start did not create $store"
[ "$(stored threshold)" = missing ] || fail "values were written before OK"
click $((47 + 34)) $((58 + 7))       # the effect list
xdotool key Down Down Down Return
sleep 0.2
click $((47 + 34)) $((76 + 7))       # Threshold
xdotool key ctrl+a
xdotool type --delay 30 '3x5'
click $((47 + 34)) $((94 + 7))       # Cycles
xdotool key ctrl+a
xdotool type --delay 30 '1234'
click $((47 + 8)) $((114 + 4))       # IsFull
click $((86 + 15)) $((138 + 5))      # OK
wait_exit
expect_stored threshold 35 "typed 3x5"
expect_stored numEffect 3 "hyper zarb"
expect_stored nbCycles 1234 "typed"
expect_stored isFull 1 "ticked"

# 2. Second start: Return confirms the fields as the dialog shows them, so
#    the same values come back only if the start read them from the store.
open_dialog
xdotool key Return
wait_exit
expect_stored threshold 35 "read back by the second start"
expect_stored numEffect 3 "read back by the second start"
expect_stored nbCycles 1234 "read back by the second start"
expect_stored isFull 1 "read back by the second start"

# 3. Third start: Escape after a new choice changes nothing.
open_dialog
click $((47 + 34)) $((58 + 7))
xdotool key Down Return
sleep 0.2
xdotool key Escape
wait_exit
expect_stored numEffect 3 "cancelled with Escape"

echo "config-dialog: all checks passed"
