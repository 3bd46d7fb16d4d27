#!/usr/bin/env bash
# The Windows download: vitrascope-VERSION-windows.zip, holding the built
# vitrascope.scr without its debugging information (a download needs none)
# and README.txt with Windows line ends.
#   tools/windows/make-zip.sh SCR VERSION OUT_DIR
set -euo pipefail

scr="$1"
version="$2"
out="$3"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

strip=i686-w64-mingw32-strip
for tool in zip "$strip"; do
  command -v "$tool" >/dev/null || { echo "make-zip: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -f "$scr" ] || { echo "make-zip: no $scr: build the Windows program first" >&2; exit 1; }
mkdir -p "$out"
archive="$(cd "$out" && pwd)/vitrascope-$version-windows.zip"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

# strip stamps the program with the time it runs, unless told a time: the
# built file's own, so that the same build makes the same download.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(stat -c %Y "$scr")}" \
  "$strip" --strip-debug -o "$staging/vitrascope.scr" "$scr"
sed "s/@VERSION@/$version/g" "$source_dir/packaging/windows/README.txt" >"$staging/README.txt"
rm -f "$archive"
# -X: no Unix owners or extra times; -l turns README.txt's line ends into
# CR LF (only that file).
(cd "$staging" && zip -q -X "$archive" vitrascope.scr && zip -q -X -l "$archive" README.txt)
echo "$archive"
