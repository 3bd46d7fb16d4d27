#!/usr/bin/env bash
# Sets up, builds and runs the saver. On an X display: the full-screen saver
# (move the mouse to end it). Without one: the same melt rendered offscreen
# on a generated sample desktop, written to out/melted.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vitrascope vitrascope-render vitrascope-sample

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/shell/vitrascope /s
fi

mkdir -p out
build/tools/render/vitrascope-sample --size 1280x720 out/desktop.png
build/tools/render/vitrascope-render --frames 100 out/desktop.png out/melted.png
echo "No display here: melted a sample desktop offscreen."
echo "  before: $(pwd)/out/desktop.png"
echo "  after:  $(pwd)/out/melted.png (100 frames of effect 0, 5000 steps each)"
