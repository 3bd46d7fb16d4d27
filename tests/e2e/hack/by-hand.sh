#!/usr/bin/env bash
# The hack run by hand on this X server:
#   by-hand.sh HACK PROBE window       in its own window: the desktop melts
#                                      there, --fps writes in the bottom-left
#                                      corner; SIGTERM ends it within a
#                                      second, killed by SIGTERM, no shared
#                                      memory left
#   by-hand.sh HACK PROBE widget       --window-id on a small widget with a
#                                      screenshot (TOOL): the thumbnail RENDER
#                                      draws, then its melt; destroying the
#                                      widget ends it cleanly
#   by-hand.sh HACK PROBE resized      a widget with a screenshot resized
#                                      while the hack runs in it, smaller and
#                                      larger (its host too): the thumbnail
#                                      at the new size, then its melt
#   by-hand.sh HACK PROBE signals      SIGTERM, SIGINT and SIGHUP in the middle
#                                      of a 12 s frame: it cleans up and dies
#                                      by that signal (a shell sees 143, 130,
#                                      129) within 500 ms
#   by-hand.sh HACK PROBE destroyed    its window destroyed (TOOL) in the
#                                      middle of a long frame or a long
#                                      pause, its own or a widget: it ends,
#                                      exit code 0, within 500 ms
#   by-hand.sh HACK PROBE which-window XSCREENSAVER_WINDOW against
#                                      --window-id, --root and --window, on
#                                      two widgets: the window it draws in;
#                                      then --root with a virtual root
#                                      (__SWM_VROOT on a child of the root)
#   by-hand.sh HACK PROBE pace         frames as fast as they come (--delay 0):
#                                      at most 60 presents a second (Xvfb
#                                      reports no refresh rate), each the
#                                      latest of several frames; with
#                                      VITRASCOPE_HACK_PACE=off every frame
#   by-hand.sh HACK PROBE bad-input    bad options and window ids: one line
#                                      on stderr, a non-zero exit, nothing drawn;
#                                      no display: its own name on each line
# TOOL and RENDER: VITRASCOPE_HACK_TOOL and VITRASCOPE_RENDER name
# vitrascope-hack-tool and vitrascope-render.
set -euo pipefail
hack="$1"
probe="$2"
case_name="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/common.sh"
export VITRASCOPE_REGISTRY="$work/registry.sqlite"

# A frame of 4 x 10^8 steps takes some 12 s; a pause of 10 s.
long_frame=(--cycles 400000000)
long_pause=(--cycles 10 --delay 10000000)

# tool_widget NAME W H [screenshot|plain [X]]: a widget of the tool's; sets
# the variable NAME to its id.
tool_widget() {
  local name="$1"
  shift
  # Emptied first, so that an earlier widget's "ready" is never taken for
  # this one's.
  : >"$work/$name.out"
  "$VITRASCOPE_HACK_TOOL" widget "$@" >"$work/$name.out" &
  pids+=($!)
  for _ in $(seq 200); do grep -q ready "$work/$name.out" && break; sleep 0.05; done
  printf -v "$name" '%s' "$(awk '/ready/ { print $2 }' "$work/$name.out")"
  [ -n "${!name}" ] || fail "no widget $name"
}

case "$case_name" in
  window)
    show_known_desktop
    start_hack --cycles 1000 --delay 20000 --fps
    [ -n "$(wait_for_window Vitrascope)" ] || fail "no window of its own"
    # The screen shows the desktop until the first frame: the melt's start.
    wait_for_change "$work/desktop.png" first
    sleep 1
    shot second
    check_melting "$work/desktop.png" "$work/first.png" "$work/second.png"
    # White text on black, where the pattern has neither. Each present puts
    # the picture back under the text before drawing it again, and a shot
    # may fall between the two: a few more shots then.
    height="$(identify -format '%h' "$work/second.png")"
    for _ in $(seq 10); do
      white="$(convert "$work/second.png" -crop "100x20+0+$((height - 20))" +repage \
        -fill black +opaque white -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)"
      [ "$white" -ge 20 ] && break
      sleep 0.1
      shot second
    done
    echo "$(basename "$0"): $white white pixels in the corner"
    [ "$white" -ge 20 ] || fail "no frame rate in the corner ($white white pixels)"
    kill -TERM "$hack_pid"
    hack_ends "killed by SIGTERM"
    ;;
  widget)
    show_known_desktop
    : >"$work/tool.out"
    "$VITRASCOPE_HACK_TOOL" widget 160 120 screenshot >"$work/tool.out" &
    tool_pid=$!
    pids+=("$tool_pid")
    for _ in $(seq 200); do grep -q ready "$work/tool.out" && break; sleep 0.05; done
    widget="$(awk '/ready/ { print $2 }' "$work/tool.out")"
    [ -n "$widget" ] || fail "no widget"
    "$VITRASCOPE_RENDER" --preview 0,0,160,120 --frames 0 "$work/desktop.png" "$work/render.png"
    crop "$work/render.png" 160x120+0+0 "$work/thumbnail.png"
    # Slow enough that a shot taken late on a loaded machine still finds
    # most of the thumbnail (see resized below).
    start_hack --window-id "$widget" --cycles 10 --delay 20000
    # The widget lies at (60, 60): the host at (40, 40), 20 pixels in.
    wait_for_share "$work/thumbnail.png" first 60 160x120+60+60
    # A shot between the thumbnail and the first frame shows it whole: the
    # melt starts with the next.
    for _ in $(seq 20); do
      [ "$(same_share "$work/thumbnail.png" "$work/first.png")" -lt 100 ] && break
      sleep 0.05
      shot first 160x120+60+60
    done
    sleep 1
    shot second 160x120+60+60
    check_melting "$work/thumbnail.png" "$work/first.png" "$work/second.png"
    kill "$tool_pid"
    hack_ends "exit 0"
    ;;
  resized)
    # "FROM|TO": the widget's sizes before and after, its host following.
    for entry in "320x240|160x120" "160x120|320x240"; do
      from="${entry%|*}"
      to="${entry#*|}"
      show_known_desktop
      tool_widget widget "${from%x*}" "${from#*x}" screenshot
      host="$(xdotool search --name '^hack-tool host$' | head -n1)"
      for size in "$from" "$to"; do
        "$VITRASCOPE_RENDER" --preview "0,0,${size/x/,}" --frames 0 "$work/desktop.png" \
          "$work/render.png"
        crop "$work/render.png" "$size+0+0" "$work/thumbnail-$size.png"
      done
      # Slow enough that a shot taken late on a loaded machine still finds
      # most of the thumbnail: at 160x120 a hundred steps a frame change
      # nearly every pixel within a second (the pattern is noise).
      start_hack --window-id "$widget" --cycles 10 --delay 20000
      wait_for_share "$work/thumbnail-$from.png" before 60 "$from+60+60"
      xdotool windowsize "$host" $((${to%x*} + 40)) $((${to#*x} + 40)) \
        windowsize "$widget" "${to%x*}" "${to#*x}"
      # The melt starts again from the thumbnail at the new size, shown
      # whole until the next frame.
      wait_for_share "$work/thumbnail-$to.png" first 60 "$to+60+60"
      for _ in $(seq 20); do
        [ "$(same_share "$work/thumbnail-$to.png" "$work/first.png")" -lt 100 ] && break
        sleep 0.05
        shot first "$to+60+60"
      done
      sleep 1
      shot second "$to+60+60"
      check_melting "$work/thumbnail-$to.png" "$work/first.png" "$work/second.png"
      kill -TERM "$hack_pid"
      hack_ends "killed by SIGTERM"
      kill "${pids[@]}" 2>/dev/null || true
      wait "${pids[@]}" 2>/dev/null || true
      pids=()
    done
    ;;
  signals)
    # "SIGNAL|WINDOW OPTION": each in the middle of a frame of its own.
    for entry in "TERM|--window" "INT|--root" "HUP|--window"; do
      signal="${entry%|*}"
      start_hack "${entry#*|}" "${long_frame[@]}"
      [ "${entry#*|}" = --root ] || [ -n "$(wait_for_window Vitrascope)" ] || fail "no window"
      sleep 0.5
      kill -"$signal" "$hack_pid"
      hack_ends "killed by SIG$signal" 500
    done
    # As a shell sees it, for the daemon's SIGTERM and a terminal's ^C.
    for entry in "TERM|143" "INT|130"; do
      status=0
      bash -c '"$1" --root --cycles 400000000 2>/dev/null & sleep 0.5; kill -"$2" $!; wait $!' \
        _ "$hack" "${entry%|*}" || status=$?
      echo "$(basename "$0"): SIG${entry%|*}: the shell sees $status"
      [ "$status" = "${entry#*|}" ] || fail "SIG${entry%|*}: the shell saw $status, not ${entry#*|}"
    done
    ;;
  destroyed)
    # "KIND|OPTIONS": its own window or a widget, in a long frame or pause.
    for entry in "own|${long_frame[*]}" "own|${long_pause[*]}" "widget|${long_frame[*]}" \
      "widget|${long_pause[*]}"; do
      kind="${entry%|*}"
      # shellcheck disable=SC2206
      options=(${entry#*|})
      if [ "$kind" = own ]; then
        start_hack "${options[@]}"
        window="$(wait_for_window Vitrascope)"
        [ -n "$window" ] || fail "no window"
      else
        tool_widget window 160 120 plain
        start_hack --window-id "$window" "${options[@]}"
      fi
      sleep 0.5
      kill -0 "$hack_pid" 2>/dev/null || fail "the hack ended before its window went"
      "$VITRASCOPE_HACK_TOOL" destroy "$window"
      hack_ends "exit 0" 500
      echo "$(basename "$0"): $kind window destroyed (${options[*]}): gone after $ended_ms ms"
    done
    ;;
  which-window)
    # Two black widgets side by side: A at x 60, B at x 300 (the hosts 20
    # pixels outside them); the one the hack draws in shows a desktop.
    tool_widget a 160 120 plain 40
    tool_widget b 160 120 plain 280
    declare -A part=([a]=160x120+60+60 [b]=160x120+300+60)
    # "ENVIRONMENT|OPTIONS|DRAWN": DRAWN is a, b or own (its own window).
    cases=(
      "$a|--window-id $b|b" "$a|--root --window-id $b|b" "$a|--window-id $b --root|b"
      "$a|--root|a" "$a||a" "$a|--cycles 9|a" "$a|--window|own" "$a|--root --window|own"
      "|--window-id $a|a" "vroot|--root|b" "$a vroot|--root|a"
    )
    for entry in "${cases[@]}"; do
      IFS='|' read -r environment _ _ <<<"$entry"
      if [[ "$environment" == *vroot ]]; then
        # A's host (a child of the root) names B as the virtual root.
        host="$(xwininfo -children -id "$a" | awk '/Parent window id/ { print $4 }')"
        "$VITRASCOPE_HACK_TOOL" vroot "$host" "$b"
        entry="${entry/ vroot/}"
        entry="${entry/vroot/}"
      fi
      IFS='|' read -r environment options drawn <<<"$entry"
      # shellcheck disable=SC2086
      XSCREENSAVER_WINDOW="$environment" start_hack $options --cycles 100
      if [ "$drawn" = own ]; then
        [ -n "$(wait_for_window Vitrascope)" ] || fail "\"$options\": no window of its own"
      else
        other=$([ "$drawn" = a ] && echo b || echo a)
        for _ in $(seq 100); do
          [ "$(non_black "${part[$drawn]}")" -gt 1000 ] && break
          sleep 0.1
        done
        [ "$(non_black "${part[$drawn]}")" -gt 1000 ] || fail "\"$options\": nothing drawn in $drawn"
        [ "$(non_black "${part[$other]}")" = 0 ] || fail "\"$options\": $other was drawn in too"
      fi
      echo "$(basename "$0"): XSCREENSAVER_WINDOW=${environment:-(unset)} $options: draws in $drawn"
      kill -TERM "$hack_pid"
      hack_ends "killed by SIGTERM"
      # The widgets black again for the next case.
      for widget in "$a" "$b"; do xdotool windowunmap --sync "$widget" windowmap --sync "$widget"; done
    done
    ;;
  pace)
    for pace in on off; do
      VITRASCOPE_HACK_PACE="$pace" VITRASCOPE_HACK_STATS=1 start_hack --root --cycles 1000 --delay 0
      sleep 2
      kill -TERM "$hack_pid"
      hack_ends "killed by SIGTERM"
      read -r frames presents seconds hz < <(sed -n \
        's/.*frames=\([0-9]*\) presents=\([0-9]*\) seconds=\([0-9.]*\) refresh_hz=\([0-9.]*\).*/\1 \2 \3 \4/p' \
        "$work/hack.err")
      [ -n "${frames:-}" ] || fail "no counts on stderr: $(cat "$work/hack.err")"
      echo "$(basename "$0"): pace $pace: $frames frames, $presents presents in $seconds s ($hz Hz)"
      if [ "$pace" = on ]; then
        # Never two presents within one refresh: at most one more than the seconds allow.
        awk -v p="$presents" -v s="$seconds" 'BEGIN { exit !(p <= 60 * s + 1) }' ||
          fail "$presents presents in $seconds s: more than 60 a second"
        awk -v p="$presents" -v s="$seconds" 'BEGIN { exit !(p >= 30 * s) }' ||
          fail "$presents presents in $seconds s: fewer than 30 a second"
        [ "$frames" -ge $((2 * presents)) ] || fail "$frames frames for $presents presents"
        [ "$hz" = 60.00 ] || fail "the pace kept to $hz Hz, not 60 (Xvfb reports none)"
      else
        [ "$frames" = "$presents" ] || fail "unpaced: $frames frames, $presents presents"
      fi
    done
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
    # Its lines carry its own name and speak of what it uses: X, never
    # Wayland, and a settings store it cannot open.
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY VITRASCOPE_REGISTRY="$work" "$hack" --root \
      >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "without a display: exit code $status, not 1"
    grep -qx 'vitramelt: no display to run on (is DISPLAY set and its server reachable?)' \
      "$work/err" || fail "without a display: $(cat "$work/err")"
    grep -q '^vitramelt: cannot open the registry store' "$work/err" ||
      fail "a store it cannot open: $(cat "$work/err")"
    grep -qv '^vitramelt: ' "$work/err" && fail "a line of another name: $(cat "$work/err")"
    "$hack" --help >"$work/out" 2>"$work/err" || fail "--help failed"
    grep -q -- "--window-id" "$work/out" || fail "--help says nothing of --window-id"
    [ -s "$work/err" ] && fail "--help wrote to stderr"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "$(basename "$0") $case_name: passed"
