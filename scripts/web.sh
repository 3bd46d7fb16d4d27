#!/usr/bin/env bash
# Builds the page that melts in a browser into build/web/: the melt as
# WebAssembly (a configure of its own with Debian's emscripten, in
# build/web-cmake/) beside the page's files from web/page/, and the
# saver's downloads from build/package/ when they are there.
#
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve build/web/ on 127.0.0.1
#                             (VITRASCOPE_WEB_PORT, 8000 by default) until
#                             interrupted; prints the address
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

serve=0
case "${1:-}" in
  "") ;;
  --serve) serve=1 ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac

command -v emcmake >/dev/null || { echo "web.sh: emcmake is missing (scripts/setup.sh installs emscripten)" >&2; exit 1; }
# Debian's emscripten links at -O1 and above with acorn from there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

mkdir -p build
log=build/web-configure.log
emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }
cmake --build build/web-cmake -j "${VITRASCOPE_JOBS:-6}"

out=build/web
rm -rf "$out"
mkdir -p "$out"
cp web/page/* "$out/"
cp build/web-cmake/web/vitrascope.js build/web-cmake/web/vitrascope.wasm "$out/"
# The saver's own downloads, where scripts/package.sh has made them: the
# page offers them (downloads.json lists them).
list=()
shopt -s nullglob
for file in build/package/vitrascope_*.deb build/package/vitrascope-*-windows.zip; do
  [ -f "$file" ] || continue
  mkdir -p "$out/download"
  cp "$file" "$out/download/"
  case "$file" in
    *.deb) about="Debian and Ubuntu: sudo apt-get install ./$(basename "$file")" ;;
    *) about="Windows 7 to 11: right-click vitrascope.scr and choose Install" ;;
  esac
  list+=("{\"name\": \"$(basename "$file")\", \"about\": \"$about\"}")
done
(IFS=,; echo "[${list[*]}]") >"$out/downloads.json"
echo "web.sh: the page is in $out/"

if [ "$serve" = 1 ]; then
  port="${VITRASCOPE_WEB_PORT:-8000}"
  echo "web.sh: serving http://127.0.0.1:$port/ (Ctrl-C ends it)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port"
fi
