#!/usr/bin/env bash
# Makes every download in build/package/: the Debian package
# (vitrascope_VERSION_ARCH.deb, by CPack) and the Windows saver
# (vitrascope-VERSION-windows.zip: vitrascope.scr and README.txt).
# Sets up what it needs first, then builds build/ with the Windows cross
# build on and Debian's hardening flags (cmake/DebianFlags.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --windows
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVITRASCOPE_WINDOWS=ON -DVITRASCOPE_DEBIAN_FLAGS=ON
cmake --build build -j "$(nproc)"

out=build/package
rm -rf "$out"
mkdir -p "$out"
cpack --config build/CPackConfig.cmake -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
# CPack's own working folder is no download.
rm -rf "$out/_CPack_Packages" "$out/cpack.log"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)"
tools/windows/make-zip.sh build/windows/shell/vitrascope.scr "$version" "$out" >/dev/null
echo "package: the downloads in $out:"
ls -l "$out"
