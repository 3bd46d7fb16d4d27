#!/usr/bin/env bash
# The Debian package as the README builds it: a build tree of its own with
# Debian's hardening flags (-DVITRASCOPE_DEBIAN_FLAGS=ON, no tests or
# benchmarks), packed by CPack, then checked by lintian: no error and no
# hardening-* tag. Prints lintian's findings, the package's fields, size and
# contents.
#
#   deb-build.sh SOURCE_DIR TREE_DIR OUT_DIR [GENERATOR]
#       leaves OUT_DIR/vitrascope_<version>_<arch>.deb
set -euo pipefail

source="$1"
tree="$2"
out="$3"
generator="${4:-Ninja}"

fail() {
  echo "deb-build: $*" >&2
  exit 1
}

for tool in cmake cpack dpkg-buildflags dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
rm -rf "$out"
mkdir -p "$out" "$tree"
# Beside the other tests: a few jobs, not every core.
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4
{
  cmake -S "$source" -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVITRASCOPE_DEBIAN_FLAGS=ON -DVITRASCOPE_TESTS=OFF -DVITRASCOPE_BENCH=OFF \
    -DVITRASCOPE_WINDOWS=OFF &&
    cmake --build "$tree" -j "$jobs"
} >"$out/build.log" 2>&1 || fail "the package tree did not build: $(tail -n 30 "$out/build.log")"
grep -F -- "-- Debian build flags" "$out/build.log"
cpack --config "$tree/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$tree/CPackConfig.cmake")"
deb="$out/vitrascope_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$out")"

dpkg-deb --info "$deb"
echo "package size: $(stat -c %s "$deb") bytes"
dpkg-deb --contents "$deb"
# Errors and hardening tags fail the test; warnings and the rest are shown.
status=0
lintian --info --display-info --fail-on error "$deb" >"$out/lintian.log" 2>&1 || status=$?
echo "lintian:"
sed 's/^/  /' "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors"
! grep -E '^[EWIPX]: .*: hardening-' "$out/lintian.log" ||
  fail "lintian says the programs are not hardened (above)"
echo "deb-build: $deb built, lintian without errors or hardening tags"
