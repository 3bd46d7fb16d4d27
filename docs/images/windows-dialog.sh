#!/usr/bin/env bash
# A picture of a Windows build's "Configurations" dialog as Wine draws it,
# on an Xvfb display and in a Wine prefix of its own (both gone afterwards).
#
#   docs/images/windows-dialog.sh SCR OUT.png
#   e.g. docs/images/windows-dialog.sh build/windows/shell/vitrascope.scr \
#          docs/images/windows-config-dialog.png
set -euo pipefail

scr=$(realpath "$1")
out=$(realpath -m "$2")
for tool in wine wineserver Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh --windows)" >&2; exit 2; }
done

scratch=$(mktemp -d)
xvfb_pid=""
dialog_pid=""
finish() {
  [ -n "$dialog_pid" ] && { kill "$dialog_pid" 2>/dev/null || true; wait "$dialog_pid" 2>/dev/null || true; }
  [ -n "${WINEPREFIX:-}" ] && { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((tick = 0; tick < 300; tick++)); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

export WINEPREFIX="$scratch/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init >"$scratch/wineboot.log" 2>&1
# No window manager here: Wine draws the caption itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null

(cd "$scratch" && exec wine "$scr" /c) &
dialog_pid=$!
window=""
for ((tick = 0; tick < 300; tick++)); do
  window=$(xdotool search --onlyvisible --name '^Configurations$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the dialog did not show" >&2; exit 1; }
# Until the controls have painted.
sleep 2
import -window "$window" "$out"
echo "$out"
