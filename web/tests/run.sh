#!/usr/bin/env bash
# The page's tests in headless Chromium: builds the page (scripts/web.sh)
# and the native render tools it is compared with, installs the test
# packages from the lock file, and runs every *.test.js.
#
#   web/tests/run.sh [BUILD_DIR]   (the native build, build/ by default;
#                                   configured first if it is not yet)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cd "$root"
mkdir -p "$build"
build="$(cd "$build" && pwd)"

"$root/scripts/web.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "${VITRASCOPE_JOBS:-6}" --target vitrascope-render vitrascope-sample

cd "$here"
npm ci --no-audit --no-fund --loglevel=error
export VITRASCOPE_BUILD="$build" VITRASCOPE_WEB_DIR="$root/build/web"
# One file at a time (each starts a browser of its own), with the node of
# Debian 12 too.
failed=()
for file in ./*.test.js; do
  node --test "$file" || failed+=("$file")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "web tests: failed: ${failed[*]}" >&2
  exit 1
fi
echo "web tests: all passed"
