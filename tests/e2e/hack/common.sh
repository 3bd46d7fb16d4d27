# Shared by the hack's end-to-end scripts: a work folder, failures, the
# known desktop (the probe's pattern, every pixel unlike its neighbours),
# screenshots and how much of them matches a picture. Source it with
# `hack`, `probe` and `tool` set (tests/hack.cmake passes them), on an X
# server of its own (tests/e2e/with-xvfb.sh).

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrascope-hack.XXXXXX")"
chmod 755 "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  if declare -F xss_stop_daemon >/dev/null; then xss_stop_daemon; fi
  rm -rf "$work"
}
trap cleanup EXIT
unset VITRASCOPE_BACKEND XSCREENSAVER_WINDOW
unset VITRASCOPE_REGISTRY

fail() {
  echo "$(basename "$0"): $*" >&2
  if declare -F xss_log >/dev/null; then xss_log | tail -n 30 >&2; fi
  exit 1
}

# start_hack ARGS...: the hack ($hack ARGS) in the background, its stderr in
# $work/hack.err, watched by a helper that writes how it ended into
# $work/hack.status: "exit N", or "killed by SIGNAME" as a shell would see
# it killed (128 + the signal's number). Sets hack_pid, the hack's own pid.
start_hack() {
  rm -f "$work/hack.status" "$work/hack.status.pid"
  python3 -c '
import signal, subprocess, sys
status, errors, command = sys.argv[1], sys.argv[2], sys.argv[3:]
hack = subprocess.Popen(command, stderr=open(errors, "w"))
with open(status + ".pid", "w") as pid:
    pid.write(str(hack.pid))
code = hack.wait()
with open(status, "w") as out:
    out.write("exit %d\n" % code if code >= 0 else "killed by %s\n" % signal.Signals(-code).name)
' "$work/hack.status" "$work/hack.err" "$hack" "$@" &
  pids+=($!)
  local tries=0
  until [ -s "$work/hack.status.pid" ]; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || fail "the hack never started"
    sleep 0.01
  done
  hack_pid="$(cat "$work/hack.status.pid")"
  pids+=("$hack_pid")
}

# hack_ends EXPECTED [LIMIT_MS]: waits (LIMIT_MS, 1000 unless given) for the
# hack start_hack started to end as EXPECTED ("exit 0", "killed by
# SIGTERM"), without an X error, leaving no shared memory segment it made;
# sets ended_ms, the time it took from the call.
hack_ends() {
  local expected="$1" limit="${2:-1000}" start
  start="${EPOCHREALTIME/./}"
  while [ ! -s "$work/hack.status" ]; do
    [ $(((${EPOCHREALTIME/./} - start) / 1000)) -lt "$limit" ] ||
      fail "the hack still runs $limit ms later"
    sleep 0.005
  done
  ended_ms=$(((${EPOCHREALTIME/./} - start) / 1000))
  local status
  status="$(cat "$work/hack.status")"
  echo "$(basename "$0"): ended after $ended_ms ms: $status"
  [ "$status" = "$expected" ] || fail "the hack ended with \"$status\", not \"$expected\""
  if grep -q "X error" "$work/hack.err"; then fail "$(cat "$work/hack.err")"; fi
  local left
  left="$(ipcs -m -p | awk -v pid="$hack_pid" '$1 ~ /^[0-9]+$/ && $3 == pid { n++ } END { print n + 0 }')"
  [ "$left" = 0 ] || fail "$left shared memory segments of the hack are left"
}

# non_black GEOMETRY: how many pixels of that part of the screen are not black.
non_black() {
  import -window root "$work/non-black.png"
  convert "$work/non-black.png" -crop "$1" +repage -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:
}

# Covers the screen with the probe's pattern and saves it as $work/desktop.png.
show_known_desktop() {
  local width height
  read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
  # Emptied here: the probe's own redirection may come after the first look,
  # which would then read an earlier probe's "ready".
  : >"$work/probe.out"
  "$probe" picture 0 0 "$width" "$height" >"$work/probe.out" &
  pids+=($!)
  local tries=0
  until grep -q ready "$work/probe.out"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "the probe's desktop never showed"
    sleep 0.05
  done
  import -window root "$work/desktop.png"
}

# The id of a viewable window named exactly $1 (10 s at most); "" if none.
wait_for_window() {
  local id="" tries=0
  while [ -z "$id" ] && [ $tries -lt 100 ]; do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    tries=$((tries + 1))
    [ -n "$id" ] || sleep 0.1
  done
  echo "$id"
}

# shot NAME [GEOMETRY]: the screen (or its WxH+X+Y part) into $work/NAME.png.
shot() {
  import -window root "$work/$1.full.png"
  if [ -n "${2:-}" ]; then
    convert "$work/$1.full.png" -crop "$2" +repage "$work/$1.png"
  else
    mv "$work/$1.full.png" "$work/$1.png"
  fi
}

# same_share A B: the percentage (whole) of pixels equal in pictures A and B.
same_share() {
  local differing total
  differing="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  total="$(identify -format '%[fx:w*h]' "$1")"
  awk -v d="$differing" -v t="$total" 'BEGIN { printf "%d\n", 100 * (t - d) / t }'
}

# crop PICTURE GEOMETRY OUT
crop() { convert "$1" -crop "$2" +repage "$3"; }

# wait_for_share REFERENCE NAME PERCENT [GEOMETRY]: takes shots NAME until
# one matches REFERENCE in at least PERCENT % of its pixels (10 s at most).
wait_for_share() {
  local reference="$1" name="$2" percent="$3" geometry="${4:-}" tries=0
  while :; do
    shot "$name" "$geometry"
    [ "$(same_share "$reference" "$work/$name.png")" -ge "$percent" ] && return 0
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the screen never showed $(basename "$reference") ($(same_share "$reference" "$work/$name.png") % alike)"
    sleep 0.1
  done
}

# wait_for_change REFERENCE NAME: takes shots NAME until one differs from
# REFERENCE (10 s at most).
wait_for_change() {
  local tries=0
  while :; do
    shot "$2"
    [ "$(same_share "$1" "$work/$2.png")" -lt 100 ] && return 0
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the screen never changed"
    sleep 0.1
  done
}

# check_melting REFERENCE FIRST SECOND: FIRST is mostly REFERENCE, SECOND,
# taken later, less so but still partly: the picture melts.
check_melting() {
  local first second
  first="$(same_share "$1" "$2")"
  second="$(same_share "$1" "$3")"
  echo "$(basename "$0"): $(basename "$1") alike: $first % then $second %"
  [ "$second" -lt "$first" ] || fail "no melt: $first % then $second % alike"
  [ "$first" -lt 100 ] || fail "nothing changed yet"
}
