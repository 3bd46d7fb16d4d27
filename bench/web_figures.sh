#!/usr/bin/env bash
# The page's speed as a visitor gets it against the native render tool, in one run:
#   bench/web_figures.sh [BUILD_DIR]   (the native build, build/ by default)
# Builds the page (scripts/web.sh) and the two native tools, installs the
# browser tests' packages (web/tests) if they are not yet, then runs
# bench/web_figures.mjs in headless Chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${1:-$root/build}" && pwd)"

"$root/scripts/web.sh" >/dev/null
cmake --build "$build" -j "${VITRASCOPE_JOBS:-6}" --target vitrascope-render vitrascope-sample >/dev/null
[ -d "$root/web/tests/node_modules/puppeteer-core" ] ||
  (cd "$root/web/tests" && npm ci --no-audit --no-fund --loglevel=error)
VITRASCOPE_BUILD="$build" VITRASCOPE_WEB_DIR="$root/build/web" node "$here/web_figures.mjs"
