# A real XScreenSaver daemon session for end-to-end tests of the hack. The
# daemon launches no hack as root, so everything here runs as `nobody`
# (group `nogroup`) with a HOME of its own. Source this file from bash; it
# sets no traps and starts nothing by itself.
#
#   xss_stage_hack SOURCE DIR
#       Copies the program SOURCE into DIR (made if missing) where nobody can
#       run it, and prints the copy's path. Use it for a hack in a build
#       tree; an installed hack is run where it is.
#   xss_make_home DIR PROGRAM [ARGS...]
#       Makes DIR the session's HOME (owned by nobody) with a ~/.xscreensaver
#       of `mode: one`, no lock, fade or splash, and the one program line
#       "vitrascope" PROGRAM ARGS (give --root as the daemon's hacks take
#       it). Set XSS_GRAB_DESKTOP=False first for `grabDesktopImages: False`.
#       Sets XSS_HOME.
#   xss_start_daemon
#       Starts `xscreensaver -no-splash -verbose` as nobody on DISPLAY with
#       HOME=$XSS_HOME, its output in $XSS_HOME/daemon.log, and waits until
#       `xscreensaver-command -time` answers (20 s at most; 1 if it never
#       does). Sets XSS_DAEMON_PID.
#   xss_command ARGS...
#       xscreensaver-command ARGS as the session's user: -activate,
#       -deactivate, -exit, ...
#   xss_stop_daemon
#       Asks the daemon to exit, then ends it by its pid if it has not.
#   xss_live_hacks PROGRAM
#       Prints how many processes of nobody's run PROGRAM (by its path, as
#       the first word of their command line) and are alive: zombies, which
#       the daemon's helper reaps about a second later, are not counted.
#   xss_wait_hacks PROGRAM COUNT SECONDS
#       Waits up to SECONDS (fractions allowed) until xss_live_hacks PROGRAM
#       prints COUNT; returns 1 if it never does.
#   xss_wait_hacks_ended PROGRAM COUNT
#       After -deactivate: waits until no live process runs PROGRAM, one
#       second at most from the daemon's SIGTERM: its log says "killing
#       pid" for each of the COUNT hacks as it sends it, which under load
#       can come late. Returns 1, with the live processes on stderr, if
#       they outlive that second (or the daemon sends nothing for 5 s).
#   xss_hack_pids PROGRAM
#       Prints the pids of the live processes xss_live_hacks counts.
#   xss_shm_segments [PID...]
#       Prints how many System V shared memory segments nobody owns now;
#       with PIDs, only those that one of these processes made.
#   xss_log
#       Prints the daemon's log (for a failing test's report).
#
# DISPLAY must name the X server the session runs on; start one with
# tests/e2e/with-xvfb.sh or start_xvfb of tests/e2e/reliability/common.sh.

XSS_USER=nobody
XSS_GROUP=nogroup
XSS_HOME=""
XSS_DAEMON_PID=""

xss_as_user() {
  setpriv --reuid="$XSS_USER" --regid="$XSS_GROUP" --clear-groups \
    env HOME="$XSS_HOME" DISPLAY="$DISPLAY" "$@"
}

xss_stage_hack() {
  local source="$1" dir="$2"
  mkdir -p "$dir"
  chmod 755 "$dir"
  install -m 755 "$source" "$dir/$(basename "$source")"
  echo "$dir/$(basename "$source")"
}

xss_make_home() {
  local dir="$1"
  shift
  mkdir -p "$dir"
  {
    echo "mode: one"
    echo "selected: 0"
    echo "timeout: 0:30:00"
    echo "cycle: 0:00:00"
    echo "lock: False"
    echo "fade: False"
    echo "unfade: False"
    echo "splash: False"
    [ -n "${XSS_GRAB_DESKTOP:-}" ] && echo "grabDesktopImages: $XSS_GRAB_DESKTOP"
    echo "programs: \"vitrascope\" $* \\n"
  } >"$dir/.xscreensaver"
  chown -R "$XSS_USER:$XSS_GROUP" "$dir"
  chmod 755 "$dir"
  XSS_HOME="$dir"
}

xss_command() {
  xss_as_user xscreensaver-command "$@"
}

xss_start_daemon() {
  xss_as_user xscreensaver -no-splash -verbose >"$XSS_HOME/daemon.log" 2>&1 </dev/null &
  XSS_DAEMON_PID=$!
  local tries=0
  until xss_command -time >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -ge 200 ] || ! kill -0 "$XSS_DAEMON_PID" 2>/dev/null; then
      echo "xscreensaver-session: the daemon did not start:" >&2
      xss_log >&2
      return 1
    fi
    sleep 0.1
  done
}

xss_stop_daemon() {
  [ -n "$XSS_DAEMON_PID" ] || return 0
  xss_command -exit >/dev/null 2>&1 || true
  local tries=0
  while kill -0 "$XSS_DAEMON_PID" 2>/dev/null && [ $tries -lt 30 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill "$XSS_DAEMON_PID" 2>/dev/null || true
  wait "$XSS_DAEMON_PID" 2>/dev/null || true
  XSS_DAEMON_PID=""
}

xss_hack_pids() {
  local program="$1"
  ps -u "$XSS_USER" -o pid=,stat=,args= 2>/dev/null |
    awk -v program="$program" '$2 !~ /^Z/ && $3 == program { print $1 }'
}

xss_live_hacks() {
  xss_hack_pids "$1" | wc -l
}

xss_wait_hacks() {
  local program="$1" count="$2" seconds="$3"
  local deadline
  deadline=$(awk -v now="$(date +%s.%N)" -v s="$seconds" 'BEGIN { printf "%.3f", now + s }')
  while [ "$(xss_live_hacks "$program")" != "$count" ]; do
    if awk -v now="$(date +%s.%N)" -v end="$deadline" 'BEGIN { exit !(now > end) }'; then
      return 1
    fi
    sleep 0.02
  done
}

xss_wait_hacks_ended() {
  local program="$1" count="$2"
  local now start signalled=""
  start="$(date +%s%N)"
  while [ "$(xss_live_hacks "$program")" != 0 ]; do
    now="$(date +%s%N)"
    if [ -z "$signalled" ] &&
      [ "$(grep -c ': killing pid' "$XSS_HOME/daemon.log")" -ge "$count" ]; then
      signalled="$now"
    fi
    # One second from the signal; the daemon itself gets five to send it.
    if { [ -n "$signalled" ] && [ $((now - signalled)) -gt 1000000000 ]; } ||
      [ $((now - start)) -gt 6000000000 ]; then
      echo "xscreensaver-session: $(xss_live_hacks "$program") of $program still run" \
        "a second after the daemon's SIGTERM:" >&2
      ps -u "$XSS_USER" -o pid=,ppid=,stat=,etimes=,args= >&2
      tail -n 20 "$XSS_HOME/daemon.log" >&2
      return 1
    fi
    sleep 0.02
  done
}

xss_shm_segments() {
  if [ $# -eq 0 ]; then
    ipcs -m | awk -v user="$XSS_USER" '$3 == user { n++ } END { print n + 0 }'
  else
    # ipcs -m -p: shmid, owner, creator's pid, last user's pid.
    ipcs -m -p | awk -v pids=" $* " '$1 ~ /^[0-9]+$/ && index(pids, " " $3 " ") { n++ }
      END { print n + 0 }'
  fi
}

xss_log() {
  [ -n "$XSS_HOME" ] && cat "$XSS_HOME/daemon.log" 2>/dev/null
  return 0
}
