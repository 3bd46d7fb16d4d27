#!/usr/bin/env bash
# Runs a command on an X server of its own: a fresh Xvfb on a free display
# (the server picks the number and tells it through -displayfd), DISPLAY set
# for the command (and VITRASCOPE_XVFB_PID, the server's pid), the server
# stopped by its pid afterwards. The command's exit code is the script's.
#
#   tests/e2e/with-xvfb.sh [-s WxHxDEPTH] [--] command [args...]
#
# The screen defaults to VITRASCOPE_XVFB_SCREEN, else 640x480x24.
set -euo pipefail

screen="${VITRASCOPE_XVFB_SCREEN:-640x480x24}"
if [ "${1:-}" = "-s" ]; then
  screen="$2"
  shift 2
fi
[ "${1:-}" = "--" ] && shift
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s WxHxDEPTH] [--] command [args...]" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp \
  3>"$work/displayfd" 2>"$work/xvfb.log" </dev/null &
server=$!
number=""
# A loaded machine may take long to start it: it tries each display in turn.
read -r -t 60 number <"$work/displayfd" || true
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" VITRASCOPE_XVFB_PID="$server" "$@" || status=$?
exit "$status"
