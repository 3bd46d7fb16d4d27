#!/usr/bin/env bash
# The saver's start on KDE Plasma's KWin or GNOME Shell, headless, in the
# desktop tests' session (tests/e2e/desktops/: as nobody, its own bus, a
# namespace of its own as root), beside the bare wl_shm loop's start on the
# same compositor (vitrascope-wayland-bare-shm), measured in the same run:
#  - start: the saver's start to its first frame on the screen (its stats'
#    first_present_ms, the desktop's capture included) against the bare
#    loop's start to its first frame; goal: 2x the bare loop plus the
#    capture's own time;
#  - capture: the desktop's picture on its own, as the saver takes it; on
#    GNOME the screenshot portal's (vitrascope-portal-shot, from start to
#    exit), on KWin org.kde.KWin.ScreenShot2's of the screen
#    (vitrascope-kwin-screenshot: the bus opened, the call, the pipe read);
#  - (saver - capture) / bare: the goal's ratio, at most 2.
#
#   bench/desktop_figures.sh BUILD_DIR kwin|gnome
#   (bench/wayland_figures.sh BUILD_DIR kwin|gnome comes here)
#
# VITRASCOPE_BENCH_RUNS (5) sets the runs of each, VITRASCOPE_WAYLAND_SIZE
# (1920x1080) the output.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:?BUILD_DIR}" && pwd)"
compositor="${2:?kwin or gnome}"
size="${VITRASCOPE_WAYLAND_SIZE:-1920x1080}"
runs="${VITRASCOPE_BENCH_RUNS:-5}"
export VITRASCOPE_SAVER="$build/shell/vitrascope"
export VITRASCOPE_POINTER="$build/tests/vitrascope-fake-pointer"
export VITRASCOPE_REMOTE_POINTER="$build/tests/vitrascope-remote-pointer"
export VITRASCOPE_WALLPAPER="$build/tests/vitrascope-wallpaper"
export VITRASCOPE_SAMPLE="$build/tools/render/vitrascope-sample"
export VITRASCOPE_RENDER="$build/tools/render/vitrascope-render"
export VITRASCOPE_SAVER_DESKTOP_FILE="$root/packaging/vitrascope-saver.desktop.in"
bare_binary="$build/bench/vitrascope-wayland-bare-shm"
portal_shot="$build/tests/vitrascope-portal-shot"
kwin_shot="$build/bench/vitrascope-kwin-screenshot"
for binary in "$bare_binary" "$VITRASCOPE_SAVER" "$VITRASCOPE_POINTER" "$VITRASCOPE_WALLPAPER"; do
  [ -x "$binary" ] || { echo "desktop_figures: not run: $binary is missing (a build with the Wayland backend)"; exit 0; }
done
# start_kwin_with_shot: KWin, with the screenshot tool granted
# ScreenShot2 by a .desktop file in place before KWin starts.
start_kwin_with_shot() {
  if [ -x "$kwin_shot" ]; then
    mkdir -p "$work/bin" "$work/share/applications"
    cp "$kwin_shot" "$work/bin/kwin-shot"
    printf '[Desktop Entry]\nType=Application\nName=Screenshot figure\nExec=%s\nNoDisplay=true\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n' \
      "$work/bin/kwin-shot" >"$work/share/applications/vitrascope-kwin-shot.desktop"
  fi
  start_kwin "$size"
}
case "$compositor" in
  kwin) . "$root/tests/e2e/desktops/kwin.sh"; start_kwin_with_shot ;;
  gnome) . "$root/tests/e2e/desktops/gnome.sh"; start_gnome "$size"; allow_screenshots ;;
  *) echo "desktop_figures: kwin or gnome, not $compositor" >&2; exit 2 ;;
esac
cp "$bare_binary" "$work/bin/bare-shm"
[ -x "$portal_shot" ] && cp "$portal_shot" "$work/bin/portal-shot"
now_us() { echo "${EPOCHREALTIME/./}"; }

: >"$work/figures"
for _ in $(seq "$runs"); do
  as_user "$work/bin/bare-shm" 0.2 >"$work/bare.out" 2>"$work/bare.err" ||
    { echo "desktop_figures: the bare loop failed: $(cat "$work/bare.err")" >&2; exit 1; }
  bare="$(sed -n 's/.*first_frame_ms=\([0-9.]*\).*/\1/p' "$work/bare.out")"
  sleep 0.5
  rm -f "$VITRASCOPE_REGISTRY"
  start_user_saver
  shown_other_than up "$work/desktop.png" 30
  # SIGTERM ends the run as a move does, with its stats.
  pkill -TERM -P "$saver_pid" 2>/dev/null || true
  kill -TERM "$saver_pid" 2>/dev/null || true
  wait_for_exit "$saver_pid" 10 || { echo "desktop_figures: the saver did not end" >&2; exit 1; }
  first="$(stat_of first_present_ms)"
  [ -n "$first" ] || { echo "desktop_figures: no stats from the saver: $(cat "$work/saver.err")" >&2; exit 1; }
  capture=""
  if [ "$compositor" = gnome ] && [ -x "$work/bin/portal-shot" ]; then
    started="$(now_us)"
    as_user "$work/bin/portal-shot" "$work/home/shot.ppm" 2>"$work/shot.err" ||
      { echo "desktop_figures: no portal picture: $(cat "$work/shot.err")" >&2; exit 1; }
    capture="$(( ($(now_us) - started) / 1000 ))"
    rm -f "$work/home/shot.ppm"
  elif [ "$compositor" = kwin ] && [ -x "$work/bin/kwin-shot" ]; then
    as_user "$work/bin/kwin-shot" >"$work/shot.out" 2>"$work/shot.err" ||
      { echo "desktop_figures: no KWin picture: $(cat "$work/shot.err")" >&2; exit 1; }
    capture="$(sed -n 's/.*capture_ms=\([0-9.]*\).*/\1/p' "$work/shot.out")"
  fi
  echo "$bare $first ${capture:--}" >>"$work/figures"
  sleep 0.5
done

awk -v compositor="$compositor" -v size="$size" -v runs="$runs" '
  function median(a, n,    i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; bare[n] = $1; first[n] = $2; if ($3 != "-") { c++; capture[c] = $3 } }
  END {
    b = median(bare, n); f = median(first, n); k = c ? median(capture, c) : 0
    printf "\nStart to first frame, headless %s at %s, medians of %d runs\n", compositor, size, runs
    printf "%-34s %10s %10s %8s\n", "figure", "saver", "bare loop", "ratio"
    printf "%-34s %10.1f %10.1f %8.2f\n", "start -> first frame (ms)", f, b, f / b
    if (c) {
      printf "%-34s %10.1f\n", "capture on its own (ms)", k
      printf "%-34s %10.2f  (goal <= 2)\n", "(saver - capture) / bare", (f - k) / b
    } else {
      printf "%-34s %10.1f  (goal <= 2x bare + the capture)\n", "saver - 2 x bare (ms)", f - 2 * b
    }
  }' "$work/figures"
