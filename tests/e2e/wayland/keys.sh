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
# wait_for FAILURE TEST...: until the test holds, which a loaded machine may
# take long to bring about; else fails with FAILURE.
wait_for() {
  local failure="$1" deadline=$((SECONDS + 10))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$failure: $(cat "$work/keys.out")"
    sleep 0.05
  done
}
# keyboard_is focus|blur: the window was last told that.
keyboard_is() { [ "$(grep -E '^(focus|blur)$' "$work/keys.out" | tail -n1)" = "$1" ]; }
keys_reach() { [ "$(keys_seen)" -ge "$1" ]; }
# Without the saver the window gets the keys. Sway may still be settling
# its output when the window shows, and keys typed then can go nowhere
# (the window is told "blur"): they are typed again until five came
# through, and counted once no more are on their way.
typed_through() {
  local try target deadline
  for try in 1 2 3 4 5; do
    target=$(($(keys_seen) + 5))
    type_keys
    deadline=$((SECONDS + 3))
    while [ $SECONDS -lt $deadline ]; do
      [ "$(keys_seen)" -lt "$target" ] || return 0
      sleep 0.05
    done
  done
  return 1
}
typed_through || fail "the window did not get the keys even without the saver: $(cat "$work/keys.out")"
before="$(keys_seen)"
sleep 0.5
until [ "$(keys_seen)" = "$before" ]; do
  before="$(keys_seen)"
  sleep 0.5
done

start_pointer
pointer_to_middle 640x480
start_saver
wait_until_shown
# The covers take the keyboard as they show.
wait_for "the window kept the keyboard under the saver" keyboard_is blur
type_keys
sleep 0.4
kill -0 "$saver_pid" 2>/dev/null || fail "keys ended the saver: $(cat "$work/saver.err")"
[ "$(keys_seen)" = "$before" ] || fail "$(( $(keys_seen) - before )) keys reached the window under the saver"

point move 1 0
point move 30 0
expect_exit 0
# Sway gives the keyboard back with the first key typed after the covers
# went, telling the window "focus" then.
type_keys
wait_for "the window did not get the keyboard back" keys_reach $((before + 5))
echo "keys: none of 5 reached the window under the saver; it had them again afterwards"
