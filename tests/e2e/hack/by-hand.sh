#!/usr/bin/env bash
# The hack run by hand on this X server:
#   by-hand.sh HACK PROBE window       in its own window: the desktop melts
#                                      there, --fps writes in the bottom-left
#                                      corner; SIGTERM ends it, exit code 0,
#                                      within a second, no shared memory left
#   by-hand.sh HACK PROBE widget       --window-id on a small widget with a
#                                      screenshot (TOOL): the thumbnail RENDER
#                                      draws, then its melt; destroying the
#                                      widget ends it cleanly
#   by-hand.sh HACK PROBE bad-input    bad options and window ids: one line
#                                      on stderr, a non-zero exit, nothing drawn
# TOOL and RENDER: VITRASCOPE_HACK_TOOL and VITRASCOPE_RENDER name
# vitrascope-hack-tool and vitrascope-render.
set -euo pipefail
hack="$1"
probe="$2"
case_name="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/common.sh"
export VITRASCOPE_REGISTRY="$work/registry.sqlite"

# ends_cleanly PID SIGNAL|"" : waits (1 s at most) for PID to end, after
# sending SIGNAL if given; it must exit with 0, without an X error, leaving
# no shared memory segment it made.
ends_cleanly() {
  local pid="$1" signal="$2" status=0 start
  start="${EPOCHREALTIME/./}"
  [ -n "$signal" ] && kill -"$signal" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -0 "$pid" 2>/dev/null && fail "the hack still runs a second later"
  wait "$pid" || status=$?
  echo "$(basename "$0"): ended after $(((${EPOCHREALTIME/./} - start) / 1000)) ms, exit code $status"
  [ "$status" = 0 ] || fail "exit code $status"
  if grep -q "X error" "$work/hack.err"; then fail "$(cat "$work/hack.err")"; fi
  local left
  left="$(ipcs -m -p | awk -v pid="$pid" '$1 ~ /^[0-9]+$/ && $3 == pid { n++ } END { print n + 0 }')"
  [ "$left" = 0 ] || fail "$left shared memory segments of the hack are left"
}

case "$case_name" in
  window)
    show_known_desktop
    "$hack" --cycles 1000 --delay 20000 --fps 2>"$work/hack.err" &
    pid=$!
    pids+=("$pid")
    [ -n "$(wait_for_window Vitrascope)" ] || fail "no window of its own"
    # The screen shows the desktop until the first frame: the melt's start.
    wait_for_change "$work/desktop.png" first
    sleep 1
    shot second
    check_melting "$work/desktop.png" "$work/first.png" "$work/second.png"
    # White text on black, where the pattern has neither.
    height="$(identify -format '%h' "$work/second.png")"
    white="$(convert "$work/second.png" -crop "100x20+0+$((height - 20))" +repage \
      -fill black +opaque white -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)"
    echo "$(basename "$0"): $white white pixels in the corner"
    [ "$white" -ge 20 ] || fail "no frame rate in the corner ($white white pixels)"
    ends_cleanly "$pid" TERM
    ;;
  widget)
    show_known_desktop
    "$VITRASCOPE_HACK_TOOL" widget 160 120 screenshot >"$work/tool.out" &
    tool_pid=$!
    pids+=("$tool_pid")
    for _ in $(seq 200); do grep -q ready "$work/tool.out" && break; sleep 0.05; done
    widget="$(awk '/ready/ { print $2 }' "$work/tool.out")"
    [ -n "$widget" ] || fail "no widget"
    "$VITRASCOPE_RENDER" --preview 0,0,160,120 --frames 0 "$work/desktop.png" "$work/render.png"
    crop "$work/render.png" 160x120+0+0 "$work/thumbnail.png"
    "$hack" --window-id "$widget" --cycles 100 --delay 20000 2>"$work/hack.err" &
    pid=$!
    pids+=("$pid")
    # The widget lies at (60, 60): the host at (40, 40), 20 pixels in.
    wait_for_share "$work/thumbnail.png" first 60 160x120+60+60
    sleep 1
    shot second 160x120+60+60
    check_melting "$work/thumbnail.png" "$work/first.png" "$work/second.png"
    kill "$tool_pid"
    ends_cleanly "$pid" ""
    ;;
  bad-input)
    show_known_desktop
    shot before
    # "ARGS|CODE": each run alone, XSCREENSAVER_WINDOW given as env=ID.
    cases=(
      "--bogus|2" "-effect 8|2" "--effect -1|2" "--cycles 2147483648|2" "--delay -1|2"
      "--delay 1e3|2" "--window-id nonsense|2" "--window-id|2" "stray|2" "--fps=1|2"
      "--window-id 0x1fffff0|1" "--window-id 33554416|1" "env=0x1fffff0|1" "env=junk|2"
    )
    for entry in "${cases[@]}"; do
      args="${entry%|*}"
      expected="${entry#*|}"
      status=0
      if [ "${args#env=}" != "$args" ]; then
        XSCREENSAVER_WINDOW="${args#env=}" "$hack" --root >"$work/out" 2>"$work/err" || status=$?
      else
        # shellcheck disable=SC2086
        "$hack" $args >"$work/out" 2>"$work/err" || status=$?
      fi
      [ "$status" = "$expected" ] || fail "\"$args\": exit code $status, not $expected"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "\"$args\": stderr is not one line: $(cat "$work/err")"
      [ -s "$work/out" ] && fail "\"$args\": wrote to stdout"
      echo "$(basename "$0"): \"$args\" -> $status: $(cat "$work/err")"
    done
    shot after
    [ "$(same_share "$work/before.png" "$work/after.png")" = 100 ] || fail "the screen changed"
    if xdotool search --name '^Vitrascope$' >/dev/null 2>&1; then fail "a window was made"; fi
    "$hack" --help >"$work/out" 2>"$work/err" || fail "--help failed"
    grep -q -- "--window-id" "$work/out" || fail "--help says nothing of --window-id"
    [ -s "$work/err" ] && fail "--help wrote to stderr"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "$(basename "$0") $case_name: passed"
