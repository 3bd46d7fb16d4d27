#!/usr/bin/env bash
# The real binary against stores it cannot use, on the X server named by
# DISPLAY (run it under tests/e2e/with-xvfb.sh): each run must go on with the
# defaults, print one line naming the file and the reason, and leave the
# file as it was. Run by root, the program runs as nobody, since permissions
# do not bind root.
#
#   store-failures.sh path/to/vitrascope
set -euo pipefail

binary="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/store-failures.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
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
# confirmed with Return, otherwise cancelled with Escape.
configure() {
  VITRASCOPE_REGISTRY="$1" "${as_user[@]}" "$binary" /c >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  wait_for_dialog "$work/err.log" >/dev/null
  if [ "${2:-}" = ok ]; then xdotool key Return; else xdotool key Escape; fi
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 1 ] || fail "exit code $status; stderr: $(cat "$work/err.log")"
}

# stderr must be exactly one line with the file and the reason.
expect_line() {
  local lines
  lines="$(wc -l <"$work/err.log")"
  [ "$lines" -eq 1 ] || fail "expected one line on stderr, got $lines: $(cat "$work/err.log")"
  grep -qF "$1" "$work/err.log" || fail "stderr does not name $1: $(cat "$work/err.log")"
  grep -qF "$2" "$work/err.log" || fail "stderr does not say '$2': $(cat "$work/err.log")"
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
expect_line "$work/open/not-a-database" "file is not a database"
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

echo "store-failures: all checks passed"
