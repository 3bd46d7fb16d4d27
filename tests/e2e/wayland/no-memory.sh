#!/usr/bin/env bash
# No shared memory for what the saver needs (its files may not grow past a
# limit here):
#   no-memory.sh all  64 KiB: neither the desktop's frame nor the covers'
#                     buffers: it says so, once, and ends with 1 rather than
#                     run on showing nothing; the desktop stays as it was.
#   no-memory.sh one  4 MiB, beside a 640x480 output a 1920x1080 one, whose
#                     frame and buffers need more: the small output melts its
#                     own desktop (the other's part of the picture made up,
#                     with a line), and a move ends the run with 0.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# run_limited KIB: the saver with files of KIB at most; ignored, the limit
# makes the memory's growth fail rather than kill.
run_limited() {
  (
    trap '' XFSZ
    ulimit -f "$1"
    shift
    exec env "$@" "$saver" /s
  ) >"$work/saver.out" 2>"$work/saver.err" &
  saver_pid=$!
  pids+=("$saver_pid")
}
# said_once TEXT: one line of the saver's says TEXT.
said_once() {
  local count
  count="$(grep -c "$1" "$work/saver.err" || true)"
  [ "$count" = 1 ] || fail "$count lines, not one, say \"$1\": $(cat "$work/saver.err")"
}

case "$1" in
  all)
    use_settings 0 200 0
    start_sway 640x480
    run_limited 64
    expect_exit 1 10
    said_once "no shared memory for the 640x480 buffers of output HEADLESS-1"
    said_once "none of the saver's surfaces can show"
    wait_for_wallpaper
    echo "no memory at all: said once, ended with 1, the desktop as it was"
    ;;
  one)
    frames=3
    use_settings 2 3000 0
    start_sway 640x480
    add_output HEADLESS-2 1920x1080 640 0
    start_pointer
    point to 100 100 2560 1080
    shot before-saver HEADLESS-1
    "$sample" --size 1920x1080 "$work/made-up.png" >/dev/null || fail "vitrascope-sample failed"
    convert -size 2560x1080 xc:black "$work/before-saver.png" -geometry +0+0 -composite \
      "$work/made-up.png" -geometry +640+0 -composite -type TrueColor "PNG24:$work/layout.png"
    render_melt "$work/layout.png" "$frames" "$work/expected.png"
    convert "$work/expected.png" -crop 640x480+0+0 +repage "PNG24:$work/expected-HEADLESS-1.png"
    run_limited 4096 VITRASCOPE_TEST_FRAMES="$frames"
    wait_until_shown
    wait_for_picture "$work/expected-HEADLESS-1.png" melt-HEADLESS-1 HEADLESS-1 10
    said_once "cannot read output HEADLESS-2: no shared memory for its frame; melting a made-up desktop there"
    said_once "no shared memory for the 1920x1080 buffers of output HEADLESS-2"
    point move 1 0
    point move 30 0
    expect_exit 0
    echo "no memory for one output: the other melted its own desktop, one line each, ended by a move with 0"
    ;;
  *) fail "unknown case $1" ;;
esac
