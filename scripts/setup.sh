#!/usr/bin/env bash
# Installs what building and testing need (Debian packages), only what is
# missing. Run as root, or with sudo available.
#   scripts/setup.sh            the Linux build, its tests, an X server, the
#                               Wayland compositors, idle daemon and portal
#                               the tests run, and the browser build
#                               (emscripten) with its browser
#   scripts/setup.sh --windows  also the 32-bit Windows cross build and Wine
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libx11-dev libxext-dev libxfixes-dev libxss-dev libxtst-dev libxrandr-dev
  libxcb-shm0-dev libx11-xcb-dev
  libfltk1.3-dev libsqlite3-dev sqlite3 libpng-dev
  xvfb xdotool x11-utils x11-xserver-utils imagemagick
  clang libclang-rt-14-dev valgrind
  xscreensaver xscreensaver-data lintian dpkg-dev file libxml2-utils desktop-file-utils
  zip unzip
  emscripten chromium nodejs
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev libsystemd-dev
  sway swaybg swayidle swaylock grim wtype weston
  dbus xdg-desktop-portal xdg-desktop-portal-wlr pipewire
  mate-screensaver xsecurelock dbus-user-session libglib2.0-bin
)
# KDE Plasma's and GNOME's compositors and portals for their tests, without
# the rest of those desktops (installed --no-install-recommends).
desktop_packages=(
  kwin-wayland xdg-desktop-portal-kde kde-spectacle qtwayland5
  qml-module-org-kde-kirigami2 qml-module-qtquick-layouts plasma-workspace
  plasma-wayland-protocols
  mutter gnome-shell xdg-desktop-portal-gnome gnome-screenshot
)
windows=0
[ "${1:-}" = "--windows" ] && windows=1
if [ "$windows" = 1 ]; then
  packages+=(g++-mingw-w64-i686 wine wine32:i386 icoutils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
missing_desktop=()
for p in "${desktop_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing_desktop+=("$p")
done
# Debian's nodejs comes without npm; other builds of it bring their own.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && [ ${#missing_desktop[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ "$windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -q i386; then
  $sudo dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]} ${missing_desktop[*]}" >&2
$sudo apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y -q "${missing[@]}"
fi
if [ ${#missing_desktop[@]} -gt 0 ]; then
  $sudo apt-get install -y -q --no-install-recommends "${missing_desktop[@]}"
fi
