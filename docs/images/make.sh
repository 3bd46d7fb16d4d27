#!/usr/bin/env bash
# Makes the README's pictures from the project's own tools: the made-up
# desktop of vitrascope-sample, melted by vitrascope-render exactly as the
# full-screen saver would melt a desktop of that size; and the page that
# melts in a browser, as headless Chromium shows it on a desktop and a
# phone, in both colour schemes (web-page-*.png).
#
#   docs/images/make.sh [BUILD_DIR]     (build/ by default; builds the two tools)
#
# The melted pictures are 256 x 144, to stay small. The saver's default of 5000
# steps a frame is meant for a screen of 1920 x 1080; here the steps are
# scaled to the area (5000 * 256 * 144 / (1920 * 1080) = 89), so that frame
# N looks as frame N of the saver on such a screen.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
size=256x144
cycles=89

cmake --build "$build" --target vitrascope-sample vitrascope-render >/dev/null
sample="$build/tools/render/vitrascope-sample"
render="$build/tools/render/vitrascope-render"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$sample" --size "$size" "$here/desktop.png"
# Effect 0 at frames 25, 100 and 400; frame 0 is the desktop itself.
"$render" --effect 0 --cycles "$cycles" --frames 400 --save-every 25 "$work/frames" \
  "$here/desktop.png" "$work/last.png"
for frame in 25 100 400; do
  cp "$(printf '%s/frames/frame-%05d.png' "$work" "$frame")" "$here/effect-0-frame-$frame.png"
done
# Every other effect at frame 400 (effect 0's is the strip's last).
for effect in 1 2 3 4 5 6 7; do
  "$render" --effect "$effect" --cycles "$cycles" --frames 400 "$here/desktop.png" \
    "$here/effect-$effect.png"
done
ls -l "$here"/*.png

# The page that melts in a browser (scripts/web.sh), as headless Chromium
# shows it after 120 frames of the made-up desktop.
"$root/scripts/web.sh" >/dev/null
[ -d "$root/web/tests/node_modules/puppeteer-core" ] ||
  (cd "$root/web/tests" && npm ci --no-audit --no-fund --loglevel=error)
VITRASCOPE_BUILD="$build" VITRASCOPE_WEB_DIR="$root/build/web" \
  node "$root/web/tests/screenshot.mjs" "$here"
ls -l "$here"/web-page-*.png
