# Shared by the reliability scripts: a work folder, failures, the settings
# store written by hand, X servers of their own, probe windows, the saver's
# windows found with xdotool. Source it with `binary` set to the saver (and
# `probe` to vitrascope-x11-probe where windows are needed).

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrascope-reliability.XXXXXX")"
# Every process started here, killed by its pid at the end.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
unset VITRASCOPE_BACKEND XDG_CONFIG_HOME
export VITRASCOPE_REGISTRY="$work/registry.sqlite"

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# A little-endian 32-bit value as SQLite's blob literal: x'88130000' for 5000.
dword_blob() {
  printf "x'%02x%02x%02x%02x'" $(( $1 & 255 )) $(( ($1 >> 8) & 255 )) \
    $(( ($1 >> 16) & 255 )) $(( ($1 >> 24) & 255 ))
}

# Makes the store $1 with the settings key, the way the saver does on its
# first start (an unrecognised command line on the offscreen screen).
make_store() {
  VITRASCOPE_REGISTRY="$1" VITRASCOPE_BACKEND=offscreen "$binary" /unknown >/dev/null 2>&1 ||
    fail "could not make the store $1"
}

# put_value STORE NAME TYPE BLOB: a value of any type and bytes below the key.
put_value() {
  sqlite3 "$1" "INSERT OR REPLACE INTO registry_values (key_id, name, type, data)
                  SELECT id, '$2', $3, $4 FROM registry_keys
                  WHERE root = 2147483649 AND path = 'Software\\Vitrascope'" ||
    fail "could not write $2 into $1"
}

# put_settings STORE THRESHOLD NUMEFFECT NBCYCLES ISFULL, as REG_DWORDs.
put_settings() {
  local store="$1"
  make_store "$store"
  put_value "$store" threshold 4 "$(dword_blob "$2")"
  put_value "$store" numEffect 4 "$(dword_blob "$3")"
  put_value "$store" nbCycles 4 "$(dword_blob "$4")"
  put_value "$store" isFull 4 "$(dword_blob "$5")"
}

# The id of the first viewable window named exactly $1, waiting up to $2
# seconds (default 10); "" when none shows.
wait_for_window() {
  local deadline=$(( SECONDS + ${2:-10} )) id=""
  while [ $SECONDS -le $deadline ]; do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 0
}

# wait_for_exit PID SECONDS: sets `status` once PID has ended.
# shellcheck source=../wait-for-exit.sh
. "$(dirname "${BASH_SOURCE[0]}")/../wait-for-exit.sh"

# start_xvfb WxHxDEPTH: an X server of this script's own on a free display
# (the server picks it and tells it through -displayfd); sets DISPLAY and
# xvfb_pid. stop_xvfb ends it by its pid. -noreset: without it the server
# resets when its last client leaves (an `xdotool mousemove`, say) and drops
# every connection still in its setup at that moment, so that a saver started
# just then finds no display.
xvfb_pid=""
start_xvfb() {
  local fifo="$work/displayfd.$RANDOM" number=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -noreset -nolisten tcp 3>"$fifo" 2>>"$work/xvfb.log" </dev/null &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  read -r -t 60 number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# probe_window X Y W H: a window of the probe's pattern (its binary in
# `probe`), kept painted while it lives; sets probe_pid and probe_id.
probe_window() {
  local out="$work/probe.$RANDOM"
  # Made here: the probe's own redirection may come after the first look.
  : >"$out"
  "$probe" picture "$@" >"$out" 2>&1 &
  probe_pid=$!
  pids+=("$probe_pid")
  probe_id=""
  for _ in $(seq 100); do
    probe_id="$(sed -n 's/^ready \(0x[0-9a-f]*\)$/\1/p' "$out")"
    [ -n "$probe_id" ] && break
    sleep 0.05
  done
  [ -n "$probe_id" ] || fail "the probe window did not show: $(cat "$out")"
}

# A screenshot of the whole screen into file $1 (binary PPM).
screenshot() {
  import -window root -depth 8 "ppm:$1" 2>/dev/null || fail "import could not read the screen"
}

# No message of Xlib's own default handlers, which end the program.
expect_no_xlib_exit() {
  if grep -q "X Error of failed request\|XIO:  fatal IO error" "$1"; then
    fail "Xlib's default handler spoke: $(cat "$1")"
  fi
}

# configure STORE ok|refused|cancel [PREFIX...]: `vitrascope /c` on the
# store, confirmed with Return or cancelled with Escape; "refused" is an OK
# that cannot save, whose box must show and wait to be answered. The run
# must end with exit code 1. PREFIX (a command such as
# `bash -c 'ulimit -f 4; exec "$@"' -`) runs the saver. Its stderr is left
# in $work/err.log.
configure() {
  local store="$1" answer="$2"
  shift 2
  VITRASCOPE_REGISTRY="$store" "$@" "$binary" /c >"$work/out.log" 2>"$work/err.log" &
  local saver=$!
  pids+=("$saver")
  [ -n "$(wait_for_window Configurations 10)" ] || fail "no dialog for $store; $(cat "$work/err.log")"
  sleep 0.3
  if [ "$answer" = cancel ]; then xdotool key Escape; else xdotool key Return; fi
  if [ "$answer" = refused ]; then
    [ -n "$(wait_for_window VITRASCOPE 10)" ] || fail "$store: no box for the failed save"
    sleep 0.3
    kill -0 "$saver" 2>/dev/null || fail "$store: the box did not wait for its answer"
    xdotool key Return
  fi
  wait_for_exit "$saver" 10 || fail "the dialog did not end"
  [ "$status" -eq 1 ] || fail "/c on $store: exit code $status; $(cat "$work/err.log")"
}

# expect_one_line TEXT...: stderr holds exactly one line, with every TEXT.
expect_one_line() {
  local lines text
  lines="$(wc -l <"$work/err.log")"
  [ "$lines" -eq 1 ] || fail "expected one line on stderr, got $lines: $(cat "$work/err.log")"
  for text in "$@"; do
    grep -qF "$text" "$work/err.log" || fail "stderr does not say \"$text\": $(cat "$work/err.log")"
  done
}
