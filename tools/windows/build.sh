#!/usr/bin/env bash
# Cross-builds the Windows saver and its Windows tests with mingw-w64 (i686):
#   tools/windows/build.sh [BUILD_DIR]        (default: build-win)
# The saver is BUILD_DIR/shell/vitrascope.scr; run the tests with
#   tests/windows/run-wine-tests.sh BUILD_DIR
# (The normal build does the same in <build>/windows when the cross compiler
# is installed; this script is for a cross build on its own.)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-$source_dir/build-win}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake"
cmake --build "$build_dir" -j "$(nproc)"
if command -v file >/dev/null; then
  file "$build_dir/shell/vitrascope.scr"  # PE32 executable (GUI) Intel 80386
else
  echo "built $build_dir/shell/vitrascope.scr"
fi
