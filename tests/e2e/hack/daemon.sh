#!/usr/bin/env bash
# The hack under the real XScreenSaver daemon, as nobody, on this X server:
#   daemon.sh HACK PROBE desktop    the known desktop melts, the hack ends
#                                   on -deactivate within a second, its
#                                   shared memory with it
#   daemon.sh HACK PROBE private    the same with grabDesktopImages: False:
#                                   the made-up desktop (SAMPLE) melts, the
#                                   real one never shows
#   daemon.sh HACK PROBE monitors   two monitors (xrandr --setmonitor): one
#                                   hack each, each melting its own half
#   daemon.sh HACK PROBE next       -next: the daemon's SIGTERM ends it, and
#                                   the daemon logs that it "exited normally
#                                   with SIGTERM", never abnormally
# SAMPLE: VITRASCOPE_SAMPLE names vitrascope-sample (for `private`).
set -euo pipefail
hack_built="$1"
probe="$2"
case_name="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/xscreensaver-session.sh"
. "$here/common.sh"

hack="$(xss_stage_hack "$hack_built" "$work/bin")"
show_known_desktop
read -r width height < <(identify -format '%w %h\n' "$work/desktop.png")
half=$((width / 2))

case "$case_name" in
  private) XSS_GRAB_DESKTOP=False ;;
  monitors)
    xrandr --setmonitor L "$half/100x$height/100+0+0" screen >/dev/null
    xrandr --setmonitor R "$half/100x$height/100+$half+0" none >/dev/null
    ;;
esac
# Few steps a frame, so that the melt is seen to grow, and so slowly that
# the first shot still finds most of the desktop as it was, however late a
# loaded machine takes it (the pattern is noise: every step changes pixels).
xss_make_home "$work/home" "$hack" --root --cycles 100 --delay 20000
xss_start_daemon || fail "no daemon"
expected=1
[ "$case_name" = monitors ] && expected=2

xss_command -activate >/dev/null
xss_wait_hacks "$hack" "$expected" 10 || fail "$(xss_live_hacks "$hack") hacks run, not $expected"
hack_pids="$(xss_hack_pids "$hack" | tr '\n' ' ')"

case "$case_name" in
  desktop)
    wait_for_share "$work/desktop.png" first 60
    sleep 1
    shot second
    check_melting "$work/desktop.png" "$work/first.png" "$work/second.png"
    ;;
  private)
    "$VITRASCOPE_SAMPLE" --size "${width}x$height" "$work/sample.png"
    wait_for_share "$work/sample.png" first 60
    sleep 1
    shot second
    check_melting "$work/sample.png" "$work/first.png" "$work/second.png"
    for picture in first second; do
      share="$(same_share "$work/desktop.png" "$work/$picture.png")"
      [ "$share" -lt 1 ] || fail "$share % of the private desktop shows in the $picture picture"
    done
    ;;
  monitors)
    crop "$work/desktop.png" "${half}x$height+0+0" "$work/left.png"
    crop "$work/desktop.png" "${half}x$height+$half+0" "$work/right.png"
    # Both halves from the same two pictures of the screen.
    wait_for_share "$work/desktop.png" first 60
    sleep 1
    shot second
    for picture in first second; do
      crop "$work/$picture.png" "${half}x$height+0+0" "$work/left-$picture.png"
      crop "$work/$picture.png" "${half}x$height+$half+0" "$work/right-$picture.png"
    done
    check_melting "$work/left.png" "$work/left-first.png" "$work/left-second.png"
    check_melting "$work/right.png" "$work/right-first.png" "$work/right-second.png"
    ;;
  next)
    wait_for_share "$work/desktop.png" first 60
    xss_command -next >/dev/null
    pid="${hack_pids%% *}"
    for _ in $(seq 250); do
      grep -q "child pid $pid (.*) exited" "$XSS_HOME/daemon.log" && break
      sleep 0.02
    done
    line="$(grep "child pid $pid (.*) exited" "$XSS_HOME/daemon.log" || true)"
    echo "$(basename "$0"): ${line:-the daemon logged no end of pid $pid}"
    [[ "$line" == *"exited normally with SIGTERM"* ]] || fail "the hack did not die by SIGTERM"
    ;;
  *) fail "unknown case $case_name" ;;
esac

xss_command -deactivate >/dev/null
xss_wait_hacks_ended "$hack" "$expected" || fail "the hacks outlived -deactivate (they were $hack_pids)"
# Zombies, if any, hold no segment; the daemon's helper reaps them soon.
sleep 0.2
segments="$(xss_shm_segments $hack_pids)"
[ "$segments" = 0 ] || fail "$segments shared memory segments of the hack are left"
echo "$(basename "$0") $case_name: passed"
