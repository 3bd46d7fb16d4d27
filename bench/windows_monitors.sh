#!/usr/bin/env bash
# The Windows saver's frame time on two monitors against one, under Wine:
#   bench/windows_monitors.sh [CROSS_BUILD_DIR]
# (default build/windows, else build-win). In turns, on an Xvfb of its own
# each time: one 1920x1080 monitor, then two side by side (3840x1080, the
# monitors set with xrandr and read by Wine through Xinerama), in a Wine
# prefix of its own. Each turn runs vitrascope.scr /s twice over the same
# desktop picture (default settings), held after FEW and after MANY frames
# (VITRASCOPE_TEST_FRAMES); a held saver waits for messages, so the moment
# its CPU time stops growing is when its last frame was presented. The
# frame time is the difference of the two runs' times to that moment over
# MANY - FEW frames, so start-up and capture cancel out. Prints each turn's
# figures and the median ratio two/one (expected about 2: twice the pixels
# presented). VITRASCOPE_MONITORS_TURNS (3), _FEW (20) and _MANY (120) set
# the counts.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build=${1:-}
if [ -z "$build" ]; then
  build="$root/build/windows"
  [ -x "$build/shell/vitrascope.scr" ] || build="$root/build-win"
fi
scr="$(cd "$build" && pwd)/shell/vitrascope.scr"
[ -x "$scr" ] || { echo "windows_monitors: $scr is missing (build first)" >&2; exit 1; }
for tool in wine wineserver Xvfb xrandr xdotool convert python3; do
  command -v "$tool" >/dev/null || { echo "windows_monitors: missing $tool" >&2; exit 1; }
done
turns=${VITRASCOPE_MONITORS_TURNS:-3}
few=${VITRASCOPE_MONITORS_FEW:-20}
many=${VITRASCOPE_MONITORS_MANY:-120}
picture_program="$build/tests/windows/DesktopPicture.exe"
[ -x "$picture_program" ] || { echo "windows_monitors: $picture_program is missing" >&2; exit 1; }

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
picture_pid=""
stop_display() {
  [ -n "$picture_pid" ] && { kill "$picture_pid" 2>/dev/null || true; wait "$picture_pid" 2>/dev/null || true; }
  picture_pid=""
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  xvfb_pid=""
}
finish() {
  stop_display
  rm -rf "$scratch"
}
trap finish EXIT

# display SIZE MONITOR...: a fresh Xvfb with those monitors (WxH+X+Y, the
# first the primary) and a wineserver on it, the picture shown over all.
display() {
  local size=$1 tick first=yes monitor
  shift
  stop_display
  Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((tick = 0; tick < 300; tick++)); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$scratch/display")"
  : >"$scratch/display"
  local index=0
  for monitor in "$@"; do
    local geometry
    geometry=$(echo "$monitor" | sed -E 's#^([0-9]+)x([0-9]+)#\1/300x\2/200#')
    if [ "$first" = yes ]; then
      xrandr --setmonitor "m$index" "$geometry" screen >/dev/null
      first=no
    else
      xrandr --setmonitor "m$index" "$geometry" none >/dev/null
    fi
    index=$((index + 1))
  done
  mkdir -p "$WINEPREFIX"
  wineserver -p
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >"$scratch/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null
    wineserver -k
    wineserver -w
    wineserver -p
  fi
  convert -size "$size" -seed 7 plasma:fractal -depth 8 "$scratch/desktop.ppm"
  (exec wine "$picture_program" "$scratch/desktop.ppm" 600 >"$scratch/shown") &
  picture_pid=$!
  for ((tick = 0; tick < 900; tick++)); do
    grep -q shown "$scratch/shown" 2>/dev/null && break
    sleep 0.1
  done
  xdotool mousemove 10 10
}

# held_after FRAMES: seconds from the start of /s until its CPU time stops
# growing with FRAMES frames presented.
held_after() {
  (cd "$scratch" && VITRASCOPE_TEST_FRAMES=$1 exec wine "$scr" /s) &
  local saver=$!
  python3 - "$saver" <<'EOF'
import os, sys, time
pid = sys.argv[1]
start = time.monotonic()
tick = os.sysconf("SC_CLK_TCK")
def cpu():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
last, last_change, still = cpu(), time.monotonic(), 0
while time.monotonic() - start < 600:
    time.sleep(0.05)
    now = cpu()
    if now != last:
        last, last_change, still = now, time.monotonic(), 0
    else:
        still += 1
        # A quarter second without a tick of CPU: held.
        if still >= 5 and time.monotonic() - last_change > 0.25:
            break
print(f"{last_change - start:.3f}")
EOF
  # The ending move, as a person's.
  xdotool mousemove 300 300
  sleep 0.3
  xdotool mousemove 10 10
  for ((tick = 0; tick < 300; tick++)); do
    kill -0 "$saver" 2>/dev/null || break
    sleep 0.1
  done
  kill "$saver" 2>/dev/null || true
  wait "$saver" 2>/dev/null || true
}

frame_ms() {
  local a b
  a=$(held_after "$few")
  b=$(held_after "$many")
  python3 -c "print(f'{($b - $a) * 1000 / ($many - $few):.1f}')"
}

ratios=()
for ((turn = 1; turn <= turns; turn++)); do
  display 1920x1080 1920x1080+0+0
  one=$(frame_ms)
  display 3840x1080 1920x1080+0+0 1920x1080+1920+0
  two=$(frame_ms)
  ratio=$(python3 -c "print(f'{$two / $one:.2f}')")
  ratios+=("$ratio")
  echo "turn $turn: one monitor $one ms a frame, two monitors $two ms a frame: ratio $ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "median frame time two monitors / one: $median (expected about 2)"
