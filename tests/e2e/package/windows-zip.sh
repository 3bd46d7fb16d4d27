#!/usr/bin/env bash
# The Windows download as tools/windows/make-zip.sh makes it from the cross
# build: exactly vitrascope.scr, the built one without its debugging
# information, and README.txt,
# whose every line ends in CR LF and which says how to install and remove
# the saver. Skipped (exit 77) without a Windows cross build.
#
#   windows-zip.sh SCR VERSION      (SCR empty: no cross build)
set -euo pipefail

scr="$1"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
make_zip="$here/../../../tools/windows/make-zip.sh"

fail() {
  echo "windows-zip: $*" >&2
  exit 1
}

if [ -z "$scr" ]; then
  echo "windows-zip: skipped: no Windows cross build (configure with -DVITRASCOPE_WINDOWS=ON)"
  exit 77
fi
for tool in zip unzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
work="$(mktemp -d "${TMPDIR:-/tmp}/windows-zip.XXXXXX")"
trap 'rm -rf "$work"' EXIT

archive=$(env -u SOURCE_DATE_EPOCH "$make_zip" "$scr" "$version" "$work/out")
[ "$archive" = "$work/out/vitrascope-$version-windows.zip" ] || fail "the archive is $archive"
unzip -l "$archive"
unzip -tq "$archive" || fail "the archive is damaged"
[ "$(unzip -Z1 "$archive" | sort | tr '\n' ' ')" = "README.txt vitrascope.scr " ] ||
  fail "the archive holds $(unzip -Z1 "$archive" | tr '\n' ' '), not README.txt and vitrascope.scr"

mkdir "$work/x"
unzip -q "$archive" -d "$work/x"
SOURCE_DATE_EPOCH="$(stat -c %Y "$scr")" i686-w64-mingw32-strip --strip-debug -o "$work/built.scr" "$scr"
cmp "$work/built.scr" "$work/x/vitrascope.scr" || fail "vitrascope.scr differs from the built one"

readme="$work/x/README.txt"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$crlf" = "$lines" ] || fail "$crlf of $lines lines of README.txt end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt's last line has no CR LF"
for text in "Vitrascope $version for Windows" 'choose "Install"' 'C:\Windows' 'Delete vitrascope.scr' \
            'reg delete HKCU\Software\Vitrascope' 'Extract All' 'Run anyway' 'Keys and clicks do not end it' \
            'The saver covers every monitor'; do
  grep -q -F "$text" "$readme" || fail "README.txt does not say \"$text\""
done
echo "windows-zip: $(basename "$archive") holds the built vitrascope.scr and README.txt"
