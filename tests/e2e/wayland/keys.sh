#!/usr/bin/env bash
# Keys typed while the saver runs on a headless sway reach no window under
# it (its covers take the keyboard for themselves) and end nothing; once a
# move has ended it, the window has the keyboard again.
set -euo pipefail
. "$(dirname "$0")/common.sh"
need_tools wtype
key_window="${VITRASCOPE_KEY_WINDOW:?}"

use_settings 0 2000 0
start_sway 640x480
: >"$work/keys.out"
"$key_window" >"$work/keys.out" 2>"$work/keys.err" &
pids+=($!)
deadline=$((SECONDS + 10))
until grep -q '^ready$' "$work/keys.out"; do
  [ $SECONDS -lt $deadline ] || fail "the key window did not show: $(cat "$work/keys.err")"
  sleep 0.05
done
# keys_seen: how many key presses the window has been told of.
keys_seen() { grep -c '^key ' "$work/keys.out" || true; }
type_keys() { wtype -k Escape -k Return a b -k space 2>>"$work/wtype.err" || fail "wtype failed"; }
type_keys
sleep 0.3
[ "$(keys_seen)" -ge 5 ] || fail "the window did not get the keys even without the saver: $(cat "$work/keys.out")"
before="$(keys_seen)"

start_pointer
pointer_to_middle 640x480
start_saver
wait_until_shown
type_keys
sleep 0.4
kill -0 "$saver_pid" 2>/dev/null || fail "keys ended the saver: $(cat "$work/saver.err")"
[ "$(keys_seen)" = "$before" ] || fail "$(( $(keys_seen) - before )) keys reached the window under the saver"

point move 1 0
point move 30 0
expect_exit 0
type_keys
deadline=$((SECONDS + 5))
until [ "$(keys_seen)" -ge $((before + 5)) ]; do
  [ $SECONDS -lt $deadline ] || fail "the window did not get the keyboard back: $(cat "$work/keys.out")"
  sleep 0.05
done
echo "keys: none of 5 reached the window under the saver; it had them again afterwards"
