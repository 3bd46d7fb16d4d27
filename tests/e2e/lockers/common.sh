# shellcheck shell=bash disable=SC2154,SC2034 # the sourcing script's variables, and ones set for it
# Shared by the screen locker tests: the build installed as the package lays
# it out, the user the lockers run as, and the checks on the hack's window.
# Source it with the script's arguments: it brings in tests/e2e/hack/common.sh
# (work, fail, same_share, ...) and reads them, as the test's
# `BUILD_DIR PROBE CASE` (sets build, probe for show_known_desktop, and
# case_name) or, inside lockers_in_session, as `--session WORK ...` (sets
# outer to the test's work folder).
#
# MATE's screensaver runs a theme's program only from the hack folders it
# knows (/usr/libexec/xscreensaver among them), so each test runs its
# session in a mount namespace of its own where the staged install's hack
# folder is bind-mounted over /usr/libexec/xscreensaver; the machine's own
# folder is left as it is. That, and running as nobody, needs root.
#
#   lockers_require PROGRAM...
#       Exits 77 (skipped) with the reason unless run as root with every
#       PROGRAM on PATH, where a mount namespace can be made.
#   lockers_stage BUILD_DIR
#       `cmake --install` of BUILD_DIR with the prefix /usr into
#       $work/stage; sets STAGE_SHARE (its share folder).
#   lockers_make_home EFFECT CYCLES
#       Makes $work/home, owned by nobody, with the saver's settings store
#       below ~/.config holding numEffect EFFECT and nbCycles CYCLES; sets
#       LOCKER_HOME.
#   lockers_in_session SCRIPT ARGS...
#       Runs SCRIPT as nobody with HOME=$LOCKER_HOME under dbus-run-session,
#       in a session (setsid) and a mount namespace of its own where
#       /usr/libexec/xscreensaver is the staged hack folder; SCRIPT may
#       write in $work/out. Fails if any process of that session outlives it.
#
#   lockers_prepare BUILD_DIR [WxH]
#       lockers_stage, then a HOME whose store holds the black screen effect
#       with few steps a frame (so that the melt is seen to grow and to
#       darken), the known desktop on the screen ($work/desktop.png) and
#       the made-up desktop ($work/sample.png) of the size WxH each hack's
#       window has (default: the screen's).
#   lockers_find_hacks PARENT_PATTERN COUNT
#       Waits (10 s at most) for COUNT hacks run by processes whose command
#       line matches PARENT_PATTERN (returns 1 if there are not that many);
#       sets HACK_PIDS and HACK_WINDOWS (their XSCREENSAVER_WINDOW), writes
#       the first one's command line and its window's _SCREENSAVER_SCREENSHOT
#       into $outer/out.
#   check_locker_melt
#       In the session: each hack's window shows the made-up desktop, then
#       less of it, never the live desktop, and darker as the stored effect
#       makes it.
#   lockers_check_ended WHAT
#       Every hack ends within 2 s of WHAT (the locker's doing), leaving no
#       shared memory segment it made.
#   lockers_report NAME
#       After the session: what the locker gave the hack, and a failure if
#       the hack printed anything in the locker's log.
#
#   window_shot ID NAME         the screen under the window ID into $work/NAME.png
#   wait_for_window_share REFERENCE ID NAME PERCENT
#                               shots NAME until one matches REFERENCE in
#                               PERCENT % of its pixels (10 s at most)
#   mean_level PICTURE          the mean of its channels, 0 to 255
#   wait_for_pid_end PID SECONDS
#                               returns 1 if PID (not a zombie) still runs

# shellcheck source=../hack/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../hack/common.sh"
if [ "${1:-}" = --session ]; then
  outer="$2"
  probe=""
else
  build="$1"
  probe="$2"
  case_name="$3"
fi

lockers_user=nobody
lockers_group=nogroup
lockers_hack=/usr/libexec/xscreensaver/vitramelt

lockers_require() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$(basename "$0"): skipped: the locker runs as nobody in a mount namespace where" \
      "the build's hack is at $lockers_hack, which needs root (CI runs the tests as root)"
    exit 77
  fi
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || {
      echo "$(basename "$0"): skipped: $program is not installed (scripts/setup.sh installs it)"
      exit 77
    }
  done
  # A container without CAP_SYS_ADMIN makes no mount namespace.
  local why
  why="$(unshare --mount --propagation private -- mount --bind "$work" "$work" 2>&1)" || {
    echo "$(basename "$0"): skipped: no mount namespace here for the hack folder ($why)"
    exit 77
  }
}

lockers_stage() {
  DESTDIR="$work/stage" cmake --install "$1" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  [ -x "$work/stage$lockers_hack" ] || fail "the build has no hack to install"
  STAGE_SHARE="$work/stage/usr/share"
}

# A little-endian 32-bit value as SQLite's blob literal.
lockers_dword() {
  printf "x'%02x%02x%02x%02x'" $(($1 & 255)) $((($1 >> 8) & 255)) \
    $((($1 >> 16) & 255)) $((($1 >> 24) & 255))
}

lockers_make_home() {
  LOCKER_HOME="$work/home"
  mkdir -p "$LOCKER_HOME"
  chown "$lockers_user:$lockers_group" "$LOCKER_HOME"
  local store="$LOCKER_HOME/.config/vitrascope/registry.sqlite" name value
  # The saver makes its store with the settings key on its first start.
  setpriv --reuid="$lockers_user" --regid="$lockers_group" --clear-groups \
    env -i HOME="$LOCKER_HOME" VITRASCOPE_BACKEND=offscreen PATH=/usr/bin:/bin \
    "$work/stage/usr/bin/vitrascope" /unknown >/dev/null 2>&1 || true
  [ -f "$store" ] || fail "the saver made no settings store in $LOCKER_HOME"
  for name in numEffect nbCycles; do
    value="$1"
    [ "$name" = nbCycles ] && value="$2"
    setpriv --reuid="$lockers_user" --regid="$lockers_group" --clear-groups sqlite3 "$store" \
      "INSERT OR REPLACE INTO registry_values (key_id, name, type, data)
       SELECT id, '$name', 4, $(lockers_dword "$value") FROM registry_keys
       WHERE root = 2147483649 AND path = 'Software\\Vitrascope'" ||
      fail "could not store $name"
  done
}

lockers_in_session() {
  local script="$1" status=0 sid
  shift
  mkdir -p "$work/out"
  chown "$lockers_user:$lockers_group" "$work/out"
  # The folder the hack runs from, bind-mounted over the machine's; the
  # session's id is the pid of setsid's child, which is the session leader.
  # shellcheck disable=SC2016 # expanded by the inner shell
  LOCKER_HOME="$LOCKER_HOME" STAGE_SHARE="$STAGE_SHARE" \
    unshare --mount --propagation private -- setsid --wait bash -c '
      mount --bind "$1/usr/libexec/xscreensaver" /usr/libexec/xscreensaver || exit 1
      echo $$ >"$2/session.sid"
      user="$3" group="$4"
      shift 4
      exec setpriv --reuid="$user" --regid="$group" --clear-groups \
        env -i HOME="$LOCKER_HOME" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        XDG_DATA_DIRS="$STAGE_SHARE:/usr/share" XDG_CURRENT_DESKTOP=MATE \
        GIO_USE_VFS=local NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile TMPDIR="$LOCKER_HOME" \
        dbus-run-session -- "$@"' locker-session "$work/stage" "$work" \
    "$lockers_user" "$lockers_group" "$script" "$@" || status=$?
  sid="$(cat "$work/session.sid" 2>/dev/null || true)"
  [ -n "$sid" ] || fail "the session never started (exit $status)"
  local left=""
  for _ in $(seq 50); do
    left="$(ps -s "$sid" -o pid=,stat=,args= | awk '$2 !~ /^Z/' || true)"
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || fail "processes of the session outlived it: $left"
  return "$status"
}

lockers_prepare() {
  lockers_stage "$1"
  lockers_make_home 2 200
  show_known_desktop
  local size="${2:-}"
  [ -n "$size" ] || size="$(identify -format '%wx%h' "$work/desktop.png")"
  "$work/stage/usr/bin/vitrascope-sample" --size "$size" "$work/sample.png"
  chmod 644 "$work"/*.png
}
lockers_find_hacks() {
  local child parent count="$2" pid
  HACK_PIDS=()
  for _ in $(seq 100); do
    HACK_PIDS=()
    for child in $(pgrep -u "$(id -u)" -f "^$lockers_hack( |\$)" || true); do
      # ps pads the number it prints, and then refuses it as a pid.
      parent="$(ps -o ppid= -p "$child" | tr -d ' ' || true)"
      # Only this test's display: another run on the machine has hacks of its own.
      tr '\0' '\n' <"/proc/$child/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" || continue
      [ -n "$parent" ] && ps -o args= -p "$parent" | grep -Eq "$1" && HACK_PIDS+=("$child")
    done
    [ ${#HACK_PIDS[@]} -ge "$count" ] && break
    sleep 0.1
  done
  [ ${#HACK_PIDS[@]} -eq "$count" ] || return 1
  HACK_WINDOWS=()
  for pid in "${HACK_PIDS[@]}"; do
    HACK_WINDOWS+=("$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')")
    [ -n "${HACK_WINDOWS[-1]}" ] || fail "the hack $pid got no XSCREENSAVER_WINDOW"
  done
  tr '\0' ' ' <"/proc/${HACK_PIDS[0]}/cmdline" >"$outer/out/hack.args"
  xprop -id "${HACK_WINDOWS[0]}" _SCREENSAVER_SCREENSHOT >"$outer/out/screenshot.prop" 2>&1 || true
}
check_locker_melt() {
  local i picture share before after changed
  for i in "${!HACK_WINDOWS[@]}"; do
    wait_for_window_share "$outer/sample.png" "${HACK_WINDOWS[$i]}" "first$i" 50
  done
  sleep 1.5
  for i in "${!HACK_WINDOWS[@]}"; do window_shot "${HACK_WINDOWS[$i]}" "second$i"; done
  for i in "${!HACK_WINDOWS[@]}"; do
    check_melting "$outer/sample.png" "$work/first$i.png" "$work/second$i.png"
    for picture in "first$i" "second$i"; do
      share="$(same_share "$outer/desktop.png" "$work/$picture.png")"
      [ "$share" -lt 1 ] || fail "$share % of the live desktop shows in the $picture picture"
    done
    # The stored effect, black screen, makes every pixel it paints about a
    # tenth darker than its neighbours: the picture darkens by well over 8
    # levels for all of it that changed, where the default effect moves it
    # by a few at most.
    before="$(mean_level "$outer/sample.png")"
    after="$(mean_level "$work/second$i.png")"
    changed=$((100 - $(same_share "$outer/sample.png" "$work/second$i.png")))
    echo "$(basename "$0"): mean level $before then $after, $changed % changed"
    awk -v b="$before" -v a="$after" -v c="$changed" \
      'BEGIN { exit !(c > 0 && (b - a) * 100 / c >= 8) }' ||
      fail "the stored effect (black screen) did not darken it"
  done
}
lockers_check_ended() {
  local pid segments
  for pid in "${HACK_PIDS[@]}"; do
    wait_for_pid_end "$pid" 2 || fail "the hack $pid outlived $1 by 2 s"
    segments="$(ipcs -m -p | awk -v pid="$pid" '$1 ~ /^[0-9]+$/ && $3 == pid { n++ } END { print n + 0 }')"
    [ "$segments" = 0 ] || fail "$segments shared memory segments of the hack are left"
  done
}
lockers_report() {
  echo "$1: ran $(cat "$work/out/hack.args")"
  echo "$1: the window's $(cat "$work/out/screenshot.prop")"
  # Nothing from the hack: it names itself (or the store) in any line it
  # prints; MATE's screensaver logs them after "command output: ".
  ! grep -E '^(.*command output: )?(vitramelt|vitrascope):|X error' "$work/out/locker.log" ||
    fail "the hack printed the lines above"
  echo "$1: passed"
}

window_shot() {
  # The screen's part under the window: import finds no window by its id
  # inside the composite overlay, where xsecurelock keeps its own.
  local geometry
  geometry="$(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { if (w) printf "%dx%d+%d+%d", w, h, x, y }')"
  [ -n "$geometry" ] || fail "the window $1 is gone"
  import -window root -depth 8 "$work/$2.full.png" 2>/dev/null || fail "import could not read the screen"
  convert "$work/$2.full.png" -crop "$geometry" +repage "$work/$2.png"
}

wait_for_window_share() {
  local reference="$1" id="$2" name="$3" percent="$4" tries=0
  while :; do
    window_shot "$id" "$name"
    [ "$(same_share "$reference" "$work/$name.png")" -ge "$percent" ] && return 0
    tries=$((tries + 1))
    [ $tries -lt 100 ] ||
      fail "the window never showed $(basename "$reference") ($(same_share "$reference" "$work/$name.png") % alike)"
    sleep 0.1
  done
}

mean_level() {
  identify -format '%[fx:255*mean]\n' "$1"
}

wait_for_pid_end() {
  local pid="$1" tries=0 limit
  limit=$(awk -v s="$2" 'BEGIN { printf "%d", s * 50 }')
  while ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z'; do
    tries=$((tries + 1))
    [ $tries -le "$limit" ] || return 1
    sleep 0.02
  done
}
