#!/usr/bin/env bash
# The Debian package, built by CPack from the already built tree into a folder
# of its own (nothing is compiled here), then checked by lintian: no error.
# Prints lintian's findings, the package's fields, size and contents.
#
#   deb-build.sh BUILD_DIR OUT_DIR     leaves OUT_DIR/vitrascope_<version>_<arch>.deb
set -euo pipefail

build="$1"
out="$2"

fail() {
  echo "deb-build: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$out/vitrascope_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

dpkg-deb --info "$deb"
echo "package size: $(stat -c %s "$deb") bytes"
dpkg-deb --contents "$deb"
# Errors fail the test; warnings and the rest are shown.
status=0
lintian --info --display-info --fail-on error "$deb" >"$out/lintian.log" 2>&1 || status=$?
echo "lintian:"
sed 's/^/  /' "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors"
echo "deb-build: $deb built, lintian without errors"
