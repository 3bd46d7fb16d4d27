#!/usr/bin/env bash
# The real binary against stores it cannot use, on the X server named by
# DISPLAY (run it under tests/e2e/with-xvfb.sh): each run must go on with the
# defaults, print one line naming the file and the reason, and leave the
# file as it was; an OK that cannot save says so in a box. A locked store
# delays the start by one wait of a second at most. Run by root, the program runs as nobody, since permissions
# do not bind root.
#
#   store-failures.sh path/to/vitrascope
set -euo pipefail

binary="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/store-failures.XXXXXX")"
pid=""
holder=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
unset VITRASCOPE_BACKEND XDG_CONFIG_HOME

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

fail() {
  echo "store-failures: $*" >&2
  exit 1
}
. "$(dirname "$0")/dialog.sh"

# Runs `vitrascope /c` on the store $1; with "ok" as $2 the dialog is
# confirmed with Return, otherwise cancelled with Escape. After an OK that
# cannot save, the box that says so must show and wait for its answer.
configure() {
  VITRASCOPE_REGISTRY="$1" "${as_user[@]}" "$binary" /c >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  wait_for_dialog "$work/err.log" >/dev/null
  if [ "${2:-}" = ok ]; then xdotool key Return; else xdotool key Escape; fi
  if [ "${2:-}" = ok ]; then
    wait_for_save_failure_box "$1"
    xdotool key Return
  fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 1 ] || fail "exit code $status; stderr: $(cat "$work/err.log")"
}

# The box for an OK that saved nothing: up to 10 s, then it stays until answered.
wait_for_save_failure_box() {
  local box=""
  for _ in $(seq 100); do
    box="$(xdotool search --onlyvisible --name '^VITRASCOPE$' 2>/dev/null | head -n1 || true)"
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "$1: OK saved nothing and no box said so; stderr: $(cat "$work/err.log")"
  sleep 0.3
  kill -0 "$pid" 2>/dev/null || fail "$1: the box did not wait for its answer"
}

# stderr must be exactly one line with the file and the reason.
expect_line() {
  local lines
  lines="$(wc -l <"$work/err.log")"
  [ "$lines" -eq 1 ] || fail "expected one line on stderr, got $lines: $(cat "$work/err.log")"
  grep -qF "$1" "$work/err.log" || fail "stderr does not name $1: $(cat "$work/err.log")"
  grep -qF "$2" "$work/err.log" || fail "stderr does not say '$2': $(cat "$work/err.log")"
}

# stderr must be exactly these lines, each after "vitrascope: ".
expect_lines() {
  local file="$1" expected=""
  shift
  expected="$(printf 'vitrascope: %s\n' "$@")"
  [ "$(cat "$work/err.log")" = "$expected" ] ||
    fail "$file: stderr is not the lines expected: $(cat "$work/err.log")"
}

# A folder the program may not write to.
mkdir -m 555 "$work/locked-folder"
configure "$work/locked-folder/registry.sqlite" ok
expect_line "$work/locked-folder/registry.sqlite" "cannot open the registry store"
[ ! -e "$work/locked-folder/registry.sqlite" ] || fail "a store appeared in the locked folder"

# A file that is not a database.
mkdir -m 777 "$work/open"
head -c 5000 /dev/urandom >"$work/open/not-a-database"
chmod 666 "$work/open/not-a-database"
before="$(sha256sum <"$work/open/not-a-database")"
configure "$work/open/not-a-database" ok
# One line for the start, which could not read it, one for the save.
expect_lines "$work/open/not-a-database" \
  "cannot read the registry store \"$work/open/not-a-database\": file is not a database" \
  "cannot write the registry store \"$work/open/not-a-database\": file is not a database"
[ "$(sha256sum <"$work/open/not-a-database")" = "$before" ] || fail "the file was changed"

# A store that may be read but not written: the values are read, the write fails.
mkdir -m 777 "$work/read-only"
configure "$work/read-only/registry.sqlite"
[ ! -s "$work/err.log" ] || fail "a usable store reported: $(cat "$work/err.log")"
sqlite3 "$work/read-only/registry.sqlite" \
  "INSERT INTO registry_values (key_id, name, type, data)
     SELECT id, 'threshold', 4, x'2A000000' FROM registry_keys
     WHERE root = 2147483649 AND path = 'Software\\Vitrascope'"
chmod 444 "$work/read-only/registry.sqlite"
chmod 755 "$work/read-only"
before="$(sha256sum <"$work/read-only/registry.sqlite")"
configure "$work/read-only/registry.sqlite" ok
expect_line "$work/read-only/registry.sqlite" "cannot write the registry store"
[ "$(sha256sum <"$work/read-only/registry.sqlite")" = "$before" ] || fail "the store was changed"

# A store that another process holds locked: the start gives up after one
# wait of at most a second and goes on with the defaults.
mkdir -m 777 "$work/locked"
VITRASCOPE_REGISTRY="$work/locked/registry.sqlite" VITRASCOPE_BACKEND=offscreen "$binary" /x \
  >/dev/null 2>&1 || fail "could not make the store to lock"
chmod 666 "$work/locked/registry.sqlite"
mkfifo "$work/locked/hold"
sqlite3 "$work/locked/registry.sqlite" <"$work/locked/hold" >/dev/null 2>&1 &
holder=$!
exec 7>"$work/locked/hold"
echo "BEGIN EXCLUSIVE;" >&7
for _ in $(seq 100); do
  sqlite3 "$work/locked/registry.sqlite" "SELECT count(*) FROM sqlite_master" >/dev/null 2>&1 || break
  sleep 0.05
done
! sqlite3 "$work/locked/registry.sqlite" "SELECT count(*) FROM sqlite_master" >/dev/null 2>&1 || fail "the store never got locked"
start=$(date +%s%N)
VITRASCOPE_REGISTRY="$work/locked/registry.sqlite" "${as_user[@]}" "$binary" /x \
  >"$work/out.log" 2>"$work/err.log" &
pid=$!
box=""
for _ in $(seq 200); do
  box="$(xdotool search --onlyvisible --name '^VITRASCOPE$' 2>/dev/null | head -n1 || true)"
  [ -n "$box" ] && break
  sleep 0.05
done
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ -n "$box" ] || fail "locked store: no box within 10 s; stderr: $(cat "$work/err.log")"
# One wait of a second, and the start itself.
[ "$elapsed" -le 2000 ] || fail "locked store: the box took $elapsed ms"
sleep 0.3
xdotool key Return
status=0
wait "$pid" || status=$?
pid=""
exec 7>&-
wait "$holder" 2>/dev/null || true
holder=""
[ "$status" -eq 0 ] || fail "locked store: exit code $status"
expect_line "$work/locked/registry.sqlite" "database is locked"
echo "store-failures: a locked store: the box after $elapsed ms"

echo "store-failures: all checks passed"
