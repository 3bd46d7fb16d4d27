#!/usr/bin/env bash
# The Debian package on this very machine: installed with apt-get (which
# resolves its dependencies), the installed hack run once by a real
# XScreenSaver daemon, then purged with nothing of the package left behind.
# Needs root, as CI runs the tests; skipped (exit 77) otherwise. Run it under
# tests/e2e/with-xvfb.sh.
#
#   deb-install.sh DIR PROBE
# DIR holds the one vitrascope_*.deb to try; PROBE is vitrascope-x11-probe,
# whose pattern covers the desktop while the daemon blanks it.
set -euo pipefail

probe="$2"

debs=("$1"/vitrascope_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "deb-install: expected one vitrascope_*.deb in $1" >&2
  exit 1
}
deb="${debs[0]}"
here="$(cd "$(dirname "$0")" && pwd)"
session="$here/../hack/xscreensaver-session.sh"
hack=/usr/libexec/xscreensaver/vitramelt

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-install: skipped: installing a package needs root (CI runs the tests as root)"
  exit 77
fi
state="$(dpkg-query -W -f='${db:Status-Status}' vitrascope 2>/dev/null || true)"
if [ -n "$state" ] && [ "$state" != not-installed ]; then
  echo "deb-install: skipped: vitrascope is on this machine already ($state), and this test" \
    "leaves it alone (apt-get purge vitrascope, then run it again)"
  exit 77
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/deb-install.XXXXXX")"
chmod 755 "$work"
installed=0
probe_pid=""
cleanup() {
  if declare -F xss_stop_daemon >/dev/null; then xss_stop_daemon; fi
  if [ -n "$probe_pid" ]; then kill "$probe_pid" 2>/dev/null || true; fi
  if [ "$installed" = 1 ]; then apt-get purge -y -q vitrascope >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "deb-install: $*" >&2
  exit 1
}

# The shared memory segments process $1 made.
shm_of() {
  ipcs -m -p | awk -v pid="$1" '$3 == pid { n++ } END { print n + 0 }'
}

# apt-get reads a local package as its own user: give it a copy it may read.
cp "$deb" "$work/"
deb="$work/$(basename "$deb")"
chmod 644 "$deb"
export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
  fail "apt-get install failed: $(cat "$work/install.log")"
[ "$(dpkg-query -W -f='${db:Status-Status}' vitrascope)" = installed ] ||
  fail "apt-get did not leave vitrascope installed"
dpkg -L vitrascope >"$work/files"
while read -r path; do
  [ -e "$path" ] || fail "$path of the package's list is not on the disk"
done <"$work/files"
[ "$(command -v vitrascope)" = /usr/bin/vitrascope ] || fail "vitrascope is not on PATH"
# MATE's and XFCE's screensavers list the hack through its theme.
theme=/usr/share/applications/screensavers/vitramelt.desktop
if grep -qx "$hack" "$work/files"; then
  grep -qx "$theme" "$work/files" || fail "the package holds no $theme"
  grep -qx "Exec=$hack --root" "$theme" || fail "$theme does not run $hack: $(cat "$theme")"
fi
# The hack's name is its own: a terminal finds no program of that name.
! command -v "$(basename "$hack")" >/dev/null || fail "$(basename "$hack") is on PATH: $(command -v "$(basename "$hack")")"

# The user's way: the programs line names the hack by its name alone and the
# daemon finds it in its own folder.
if grep -qx "$hack" "$work/files"; then
  [ -f "$session" ] || fail "the daemon session library $session is missing"
  # shellcheck source=../hack/xscreensaver-session.sh
  . "$session"
  read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
  "$probe" picture 0 0 "$width" "$height" >"$work/probe.out" 2>&1 &
  probe_pid=$!
  for _ in $(seq 200); do
    grep -q '^ready' "$work/probe.out" && break
    sleep 0.05
  done
  grep -q '^ready' "$work/probe.out" || fail "the probe's desktop never showed: $(cat "$work/probe.out")"
  xss_make_home "$work/home" vitramelt --root
  xss_start_daemon || fail "the daemon did not start"
  xss_command -activate >/dev/null || fail "xscreensaver-command -activate failed: $(xss_log)"
  xss_wait_hacks vitramelt 1 10 || fail "the daemon started no hack: $(xss_log)"
  pid="$(ps -u "$XSS_USER" -o pid=,args= | awk '$2 == "vitramelt" { print $1; exit }')"
  [ "$(readlink "/proc/$pid/exe")" = "$hack" ] ||
    fail "the daemon ran $(readlink "/proc/$pid/exe"), not the installed hack"
  sleep 1
  held="$(shm_of "$pid")"
  import -window root -depth 8 "ppm:$work/first.ppm" 2>/dev/null || fail "import could not read the screen"
  sleep 1
  import -window root -depth 8 "ppm:$work/second.ppm" 2>/dev/null || fail "import could not read the screen"
  cmp -s "$work/first.ppm" "$work/second.ppm" && fail "the screen did not change while the hack ran"
  xss_command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
  xss_wait_hacks_ended vitramelt 1 || fail "the hack outlived -deactivate"
  # Only the hack's own segments: other sessions of nobody may hold theirs.
  left="$(shm_of "$pid")"
  [ "$left" -eq 0 ] || fail "the hack left $left shared memory segments: $(ipcs -m -p)"
  xss_stop_daemon
  echo "deb-install: the daemon ran the installed hack (with $held shared memory segments) and ended it"
else
  echo "deb-install: the package holds no hack: no daemon run"
fi

apt-get purge -y -q vitrascope >"$work/purge.log" 2>&1 ||
  fail "apt-get purge failed: $(cat "$work/purge.log")"
installed=0
state="$(dpkg-query -W -f='${db:Status-Status}' vitrascope 2>/dev/null || true)"
[ -z "$state" ] || [ "$state" = not-installed ] || fail "vitrascope is still known to dpkg: $state"
[ ! -e "$theme" ] || fail "$theme outlived the purge"
# Every file is gone, and so is every folder that only the package filled.
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    [ -n "$(ls -A "$path")" ] || fail "the empty folder $path was left behind"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path was left behind"
  fi
done <"$work/files"
echo "deb-install: installed and purged $(wc -l <"$work/files") paths cleanly"
