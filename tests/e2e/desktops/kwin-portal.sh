#!/usr/bin/env bash
# A saver KWin does not grant its screenshot interface (no installed
# .desktop file names it) on a headless KWin: one line says so and KDE's
# screenshot portal is asked instead. Without a Pictures folder the portal
# refuses, and one line says that folder is missing, and the made-up
# desktop melts to the byte; with one, the portal's picture melts (to the
# byte but for the cursor, which KDE's portal draws into it) and its file is
# gone afterwards. When KDE's portal backend dies while it answers (it
# crashes without Kirigami's QML module), one line names that backend and
# the made-up desktop melts to the byte.
#   kwin-portal.sh no-pictures|pictures|backend-crashed
set -euo pipefail
. "$(dirname "$0")/kwin.sh"
frames=6
need_tools /usr/libexec/xdg-desktop-portal
[ -e /usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.kde.service ] ||
  skip_test "KDE's portal is not installed (scripts/setup.sh installs xdg-desktop-portal-kde)"

start_kwin 640x480
cp "$saver" "$work/bin/vitrascope-unlisted"
saver="$work/bin/vitrascope-unlisted"
use_user_settings 0 5000 0
case "$1" in
  no-pictures | backend-crashed)
    "$sample" --size 640x480 "$work/source.png" >/dev/null || fail "vitrascope-sample failed"
    ;;
  pictures)
    mkdir "$HOME/Pictures"
    give_to_nobody "$HOME/Pictures"
    cp "$work/desktop.png" "$work/source.png"
    ;;
  *) fail "unknown case $1" ;;
esac
render_melt "$work/source.png" "$frames" "$work/expected.png"
if [ "$1" = backend-crashed ]; then
  # Without Kirigami's QML module KDE's backend crashes as it answers, as
  # on a desktop installed without it; hidden in the script's namespace.
  [ "$$" = 1 ] || skip_test "the QML module is hidden in a mount namespace, which only root makes here"
  kirigami="$(find /usr/lib -maxdepth 6 -type d -path '*/qt5/qml/org/kde/kirigami.2' -print -quit)"
  [ -n "$kirigami" ] || skip_test "Kirigami's QML module is not installed here (scripts/setup.sh)"
  mount -t tmpfs -o ro tmpfs "$kirigami"
  mkdir "$HOME/Pictures"
  give_to_nobody "$HOME/Pictures"
fi
start_user_saver VITRASCOPE_TEST_FRAMES="$frames"
shown_other_than up "$work/desktop.png" 30
if [ "$1" != pictures ]; then
  shots_until melt "$work/expected.png" 20
else
  # A cursor is some 350 pixels; the desktop unmelted differs everywhere.
  deadline=$((SECONDS + 20))
  while take_shot melt && [ "$(differing "$work/expected.png" "$work/melt.png")" -gt 600 ]; do
    [ $SECONDS -lt $deadline ] || fail "the portal's desktop never melted ($(differing "$work/expected.png" "$work/melt.png") pixels differ): $(cat "$work/saver.err")"
    sleep 0.2
  done
fi
grep -q "KWin does not grant org.kde.KWin.ScreenShot2 to this program.*; asking the screenshot portal" \
  "$work/saver.err" || fail "no line on KWin's refusal: $(cat "$work/saver.err")"
if [ "$1" = no-pictures ]; then
  grep -q "there is no Pictures folder ($HOME/Pictures)" "$work/saver.err" ||
    fail "no line on the missing Pictures folder: $(cat "$work/saver.err")"
  [ "$(grep -c . "$work/saver.err")" = 2 ] || fail "more than the two lines: $(cat "$work/saver.err")"
elif [ "$1" = backend-crashed ]; then
  grep -q "its backend org.freedesktop.impl.portal.desktop.kde ended while answering (did it crash?)" "$work/saver.err" ||
    fail "no line on the backend's end: $(cat "$work/saver.err")"
  [ "$(grep -c . "$work/saver.err")" = 2 ] || fail "more than the two lines: $(cat "$work/saver.err")"
else
  grep -q "cannot read the desktop" "$work/saver.err" &&
    fail "the portal's picture was not used: $(cat "$work/saver.err")"
  leftovers="$(find "$HOME/Pictures" -type f)"
  [ -z "$leftovers" ] || fail "the portal's file was left behind: $leftovers"
fi
# The pointer only now: KDE's portal draws the cursor into its picture.
start_user_pointer
point move 1 0
point move 21 0
expect_exit 0 10
echo "kwin-portal $1: KWin's refusal said, then the portal's answer: $(grep -v wayland-stats "$work/saver.err" | tail -n 1)"
