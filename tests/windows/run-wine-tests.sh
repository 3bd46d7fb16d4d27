#!/usr/bin/env bash
# Runs the Windows suites of a cross build under Wine:
#   tests/windows/run-wine-tests.sh [CROSS_BUILD_DIR] [ctest options...]
# (CROSS_BUILD_DIR defaults to build-win; tools/windows/build.sh makes it.)
# Every run starts from nothing: a fresh Wine prefix inside the build folder,
# one persistent wineserver for the whole suite (each program starts in a
# fraction of a second instead of seconds), Wine's X11 driver told not to
# hand its windows to a window manager (there is none, and every hide would
# wait seconds for one), and an Xvfb display of our own. Then CTest runs the
# unit tests and the end-to-end runs of vitrascope.scr, one at a time.
# The melt comparison needs the Linux build's vitrascope-render: taken from
# VITRASCOPE_RENDER, else from the Linux build around CROSS_BUILD_DIR (the
# normal build puts its cross build in <build>/windows), else built in
# build-winhost.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=${1:-$source_dir/build-win}
[ $# -gt 0 ] && shift
build_dir=$(cd "$build_dir" && pwd)
[ -f "$build_dir/tests/windows/CTestTestfile.cmake" ] ||
  { echo "no Windows test build in $build_dir: run tools/windows/build.sh first" >&2; exit 2; }
for tool in wine wineserver Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see docs/windows.md)" >&2; exit 2; }
done

find_render() {
  if [ -n "${VITRASCOPE_RENDER:-}" ]; then
    echo "$VITRASCOPE_RENDER"
  elif [ -x "$build_dir/../tools/render/vitrascope-render" ]; then
    echo "$(cd "$build_dir/.." && pwd)/tools/render/vitrascope-render"
  else
    local host_build="$source_dir/build-winhost"
    echo "building vitrascope-render in $host_build" >&2
    cmake -S "$source_dir" -B "$host_build" -G Ninja >/dev/null
    cmake --build "$host_build" --target vitrascope-render >/dev/null
    echo "$host_build/tools/render/vitrascope-render"
  fi
}
VITRASCOPE_RENDER=$(find_render)
export VITRASCOPE_RENDER

scratch=$(mktemp -d)
xvfb_pid=""
wineserver_started=""
finish() {
  local code=$?
  if [ -n "$wineserver_started" ]; then wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  # The prefix (some 600 MB) is kept only to look into a failure.
  if [ "$code" = 0 ] && [ -n "${WINEPREFIX:-}" ]; then rm -rf "$WINEPREFIX"; fi
  rm -rf "$scratch"
  exit "$code"
}
trap finish EXIT

export E2E_SCREEN=1024x768
# -noreset: a server that resets when its last client leaves drops the
# connections being set up at that moment.
Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN}x24" -noreset -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((tick = 0; tick < 300; tick++)); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$scratch/display")"

export WINEPREFIX="$build_dir/wine-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
start=$SECONDS
wineserver -p
wineserver_started=yes
wine wineboot --init >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log" >&2; exit 1; }
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
echo "Wine prefix ready in $((SECONDS - start)) s (display $DISPLAY)"

ctest --test-dir "$build_dir/tests/windows" --output-on-failure --timeout 300 "$@"
