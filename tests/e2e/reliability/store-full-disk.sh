#!/usr/bin/env bash
# The settings store on a full disk, through the real dialog (on the X
# server named by DISPLAY; run it under tests/e2e/with-xvfb.sh): a file size
# limit (ulimit -f), and a small tmpfs filled to the last byte (mounted in a
# private mount namespace; skipped with a message where mounting is not
# allowed). OK must not lose the stored settings or change the file, and
# must say why in one line and in a box; the saver must not be killed by
# the limit.
#
#   store-full-disk.sh path/to/vitrascope
set -euo pipefail
binary="$1"
. "$(dirname "$0")/common.sh"

store_values() {
  sqlite3 "$1" "SELECT name, hex(data) FROM registry_values ORDER BY name"
}

# ---- ulimit -f: no file may grow past 4 KiB.
limited=(bash -c 'ulimit -f 4; exec "$@"' -)
# The stores hold threshold as one byte (read as 42), so that OK writes data
# that differs from what is there.
odd_store() {
  put_settings "$1" 42 3 777 1
  put_value "$1" threshold 3 "x'2a'"
}

store="$work/limited/registry.sqlite"
mkdir -p "$work/limited"
odd_store "$store"
before="$(sha256sum <"$store")"
configure "$store" refused "${limited[@]}"
expect_one_line "cannot write the registry store \"$store\""
[ "$(sha256sum <"$store")" = "$before" ] || fail "ulimit -f: the store changed"
[ ! -s "$store-journal" ] || fail "ulimit -f: a journal was left behind"
# A first start under the limit: the defaults, one line, and a store the
# next start can use.
configure "$work/limited/first.sqlite" cancel "${limited[@]}"
expect_one_line "cannot write the registry store \"$work/limited/first.sqlite\""
configure "$work/limited/first.sqlite" ok
[ ! -s "$work/err.log" ] || fail "the store of a failed first start is not usable: $(cat "$work/err.log")"
[ "$(store_values "$work/limited/first.sqlite" | wc -l)" -eq 4 ] || fail "OK stored no values"
echo "store-full-disk: ulimit -f: the settings kept, one line"

# ---- a tmpfs with no room left, in a mount namespace of our own.
if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
  echo "store-full-disk: skipped the full tmpfs: mounting needs root and unshare(2) here"
  exit 0
fi
export binary work
export -f configure expect_one_line fail wait_for_window wait_for_exit put_settings put_value \
  make_store dword_blob store_values odd_store
unshare -m --propagation private bash -c '
  set -euo pipefail
  pids=()
  full="$work/full"
  mkdir -p "$full"
  mount -t tmpfs -o size=256k tmpfs "$full" || { echo "store-full-disk: skipped: cannot mount a tmpfs"; exit 0; }
  trap "umount -l \"$full\" 2>/dev/null || true" EXIT
  store="$full/registry.sqlite"
  odd_store "$store"
  before="$(sha256sum <"$store")"
  values="$(store_values "$store")"
  dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
  configure "$store" refused
  expect_one_line "cannot write the registry store \"$store\"" "full"
  [ "$(sha256sum <"$store")" = "$before" ] || fail "full tmpfs: the store changed"
  configure "$full/first.sqlite" cancel
  expect_one_line "\"$full/first.sqlite\""
  rm "$full/filler"
  [ "$(store_values "$store")" = "$values" ] || fail "full tmpfs: the values changed"
  configure "$store" ok
  [ ! -s "$work/err.log" ] || fail "the store is not usable once there is room: $(cat "$work/err.log")"
  echo "store-full-disk: full tmpfs: the settings kept, one line"
'
