# Shared by the screen locker tests: the build installed as the package lays
# it out, the user the lockers run as, and the checks on the hack's window.
# Source it after tests/e2e/hack/common.sh (work, fail, same_share, ...).
#
# MATE's screensaver runs a theme's program only from the hack folders it
# knows (/usr/libexec/xscreensaver among them), so each test runs its
# session in a mount namespace of its own where the staged install's hack
# folder is bind-mounted over /usr/libexec/xscreensaver; the machine's own
# folder is left as it is. That, and running as nobody, needs root.
#
#   lockers_require PROGRAM...
#       Exits 77 (skipped) with the reason unless run as root with every
#       PROGRAM on PATH.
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
#   window_shot ID NAME         the window ID's picture into $work/NAME.png
#   wait_for_window_share REFERENCE ID NAME PERCENT
#                               shots NAME until one matches REFERENCE in
#                               PERCENT % of its pixels (10 s at most)
#   mean_level PICTURE          the mean of its channels, 0 to 255, whole
#   wait_for_pid_end PID SECONDS
#                               returns 1 if PID (not a zombie) still runs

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
  LOCKER_HOME="$LOCKER_HOME" STAGE_SHARE="$STAGE_SHARE" \
    unshare --mount --propagation private -- setsid --wait bash -c '
    mount --bind "$1/usr/libexec/xscreensaver" /usr/libexec/xscreensaver || exit 1
    echo $$ >"$2/session.sid"
    shift 2
    exec setpriv --reuid='"$lockers_user"' --regid='"$lockers_group"' --clear-groups \
      env -i HOME="$LOCKER_HOME" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
      XDG_DATA_DIRS="$STAGE_SHARE:/usr/share" XDG_CURRENT_DESKTOP=MATE \
      GIO_USE_VFS=local NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile TMPDIR="$LOCKER_HOME" \
      dbus-run-session -- "$@"' locker-session "$work/stage" "$work" "$script" "$@" ||
    status=$?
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

window_shot() {
  import -window "$1" -depth 8 "$work/$2.png" 2>/dev/null || fail "import could not read the window $1"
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
  identify -format '%[fx:int(255*mean+0.5)]\n' "$1"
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
