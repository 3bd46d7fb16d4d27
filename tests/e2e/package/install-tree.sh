#!/usr/bin/env bash
# `cmake --install` of a built tree into a prefix of its own: every file where
# it belongs with the right mode and nothing else, the compressed pages and the
# desktop entry sound, and the installed tools running from there.
#
#   install-tree.sh BUILD_DIR HAS_HACK(1|0)
set -euo pipefail

build="$1"
has_hack="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/install-tree.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/p"

fail() {
  echo "install-tree: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"

# path mode, one a line, in `sort` order.
expected="$work/expected"
{
  echo "bin/vitrascope 755"
  echo "bin/vitrascope-render 755"
  echo "bin/vitrascope-sample 755"
  echo "bin/vitrascope-idle 755"
  echo "bin/vitrascope-screen-consent 755"
  echo "etc/xdg/autostart/vitrascope-idle.desktop 644"
  echo "share/man/man1/vitrascope-idle.1.gz 644"
  echo "share/man/man1/vitrascope-screen-consent.1.gz 644"
  [ "$has_hack" = 1 ] && echo "libexec/xscreensaver/vitramelt 755"
  [ "$has_hack" = 1 ] && echo "share/applications/screensavers/vitramelt.desktop 644"
  echo "share/applications/vitrascope.desktop 644"
  echo "share/applications/vitrascope-saver.desktop 644"
  echo "share/doc/vitrascope/changelog.gz 644"
  echo "share/doc/vitrascope/copyright 644"
  for size in 16 32 48 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/vitrascope.png 644"
  done
  echo "share/man/man1/vitrascope-render.1.gz 644"
  echo "share/man/man1/vitrascope-sample.1.gz 644"
  echo "share/man/man6/vitrascope.6.gz 644"
  echo "share/xscreensaver/config/vitramelt.xml 644"
} | LC_ALL=C sort >"$expected"
(cd "$prefix" && find . ! -type d -printf '%P %m\n') | LC_ALL=C sort >"$work/actual"
diff -u "$expected" "$work/actual" >"$work/diff" ||
  fail "the installed files differ from the list (- expected, + installed): $(cat "$work/diff")"

# Folders are world-readable whatever the umask.
bad_dirs="$(cd "$prefix" && find . -type d ! -perm 755 -printf '%P %m\n')"
[ -z "$bad_dirs" ] || fail "folders not 755: $bad_dirs"

for page in "$prefix"/share/man/man*/*.gz "$prefix"/share/doc/vitrascope/changelog.gz; do
  gzip -t "$page" || fail "$page is not a sound gzip file"
done
for size in 16 32 48 128 256; do
  file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/vitrascope.png" |
    grep -q "^PNG image data, $size x $size," || fail "the ${size}x${size} icon is not a PNG of that size"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/vitrascope.desktop" ||
    fail "the desktop entry does not validate"
fi
grep -qx 'Exec=vitrascope /c' "$prefix/share/applications/vitrascope.desktop" ||
  fail "the desktop entry does not open the settings dialog"
# GNOME starts the idle starter at login, and nowhere else.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/etc/xdg/autostart/vitrascope-idle.desktop" ||
    fail "the idle starter's autostart entry does not validate"
fi
grep -qx "OnlyShowIn=GNOME;" "$prefix/etc/xdg/autostart/vitrascope-idle.desktop" ||
  fail "the idle starter's autostart entry is not for GNOME alone"
# KWin grants its screenshots to the saver by its full path.
saver_entry="$prefix/share/applications/vitrascope-saver.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$saver_entry" || fail "the saver's desktop entry does not validate"
fi
grep -qx "Exec=$prefix/bin/vitrascope" "$saver_entry" &&
  grep -qx "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2" "$saver_entry" ||
  fail "the saver's desktop entry does not grant the installed saver KWin's screenshots: $(cat "$saver_entry")"
# The screen lockers' theme names the hack where this prefix put it.
if [ "$has_hack" = 1 ]; then
  theme="$prefix/share/applications/screensavers/vitramelt.desktop"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$theme" || fail "the screensaver theme does not validate"
  fi
  grep -qx "Exec=$prefix/libexec/xscreensaver/vitramelt --root" "$theme" &&
    grep -qx "TryExec=$prefix/libexec/xscreensaver/vitramelt" "$theme" ||
    fail "the screensaver theme does not run the installed hack: $(cat "$theme")"
fi

# The installed tools run from the prefix.
VITRASCOPE_BACKEND=offscreen "$prefix/bin/vitrascope-sample" --size 64x48 "$work/desktop.png" ||
  fail "the installed vitrascope-sample did not run"
VITRASCOPE_BACKEND=offscreen "$prefix/bin/vitrascope-render" --frames 3 "$work/desktop.png" \
  "$work/melted.png" || fail "the installed vitrascope-render did not run"
cmp -s "$work/desktop.png" "$work/melted.png" && fail "the installed vitrascope-render melted nothing"
echo "install-tree: $(wc -l <"$expected") files in place under the prefix"
