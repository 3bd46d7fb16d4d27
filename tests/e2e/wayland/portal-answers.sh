#!/usr/bin/env bash
# The saver's screenshot portal client against a portal that answers as it
# is told (FakePortal.cpp) on a session bus of our own: each refusal and
# each file it cannot use gives one line saying why and no picture; every
# PNG colour type and depth gives the picture the render tool reads from
# the same file (16-bit by the high byte, alpha dropped), and the file is
# removed once read. A %-escaped URI names its file. Pictures may be wider
# than the render tool takes, up to 32768 pixels a side. A portal that does
# not answer is given 5 s, then its request is closed, one line says how to
# allow reading the screen, and the file of an answer that came with the
# close is removed.
set -euo pipefail
. "$(dirname "$0")/common.sh"
shot_tool="${VITRASCOPE_PORTAL_SHOT:-}"
fake="${VITRASCOPE_FAKE_PORTAL:-}"
[ -x "$shot_tool" ] && [ -x "$fake" ] || skip_test "the portal client was not built (libsystemd-dev is missing)"
start_bus

fake_pid=""
# answer CODE [URI]: the portal's next answer.
answer() {
  if [ -n "$fake_pid" ]; then kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true; fi
  : >"$work/fake.out"
  "$fake" "$@" >"$work/fake.out" 2>"$work/fake.err" &
  fake_pid=$!
  pids+=("$fake_pid")
  local tries=0
  until grep -q '^ready$' "$work/fake.out"; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the fake portal did not start: $(cat "$work/fake.err")"
    sleep 0.05
  done
}

# Refusals: CODE URI (- for none) and the words of the one line.
mkdir "$work/a-folder"
echo "not a picture" >"$work/text.png"
"$sample" --size 64x48 "$work/real.png" >/dev/null
ln -s "$work/real.png" "$work/link.png"
while read -r code uri words; do
  if [ "$uri" = - ]; then answer "$code"; else answer "$code" "$uri"; fi
  if "$shot_tool" "$work/none.ppm" 2>"$work/refusal.err"; then fail "a picture from \"$code $uri\""; fi
  [ "$(wc -l <"$work/refusal.err")" = 1 ] && grep -q "$words" "$work/refusal.err" ||
    fail "$code $uri: not one line on \"$words\": $(cat "$work/refusal.err")"
done <<CASES
1 - the screenshot was refused
2 - the screenshot portal failed (response 2)
0 - the screenshot portal gave no file
0 https://example.org/x.png is not a local file
0 file://elsewhere/x.png is not a local file
0 file:///x%2 is not a local file
0 file://$work/a-folder is not a regular file
0 file://$work/link.png is not a regular file
0 file://$work/missing.png is not a regular file
0 file://$work/text.png corrupt PNG data
CASES
[ -e "$work/real.png" ] || fail "a refused link removed what it pointed to"

# No answer: the bound, Request.Close, the late answer's file removed.
cp "$work/real.png" "$work/late.png"
answer silent "file://$work/late.png"
started=$SECONDS
if "$shot_tool" "$work/none.ppm" 2>"$work/silent.err"; then fail "a picture from a silent portal"; fi
waited=$((SECONDS - started))
[ "$waited" -ge 4 ] && [ "$waited" -le 30 ] || fail "the silent portal was given $waited s, not 5"
grep -q '^closed$' "$work/fake.out" || fail "the silent portal's request was not closed"
[ "$(wc -l <"$work/silent.err")" = 1 ] &&
  grep -q "did not answer within 5 s, so its request was closed.*vitrascope-screen-consent" "$work/silent.err" ||
  fail "not one line on the silent portal: $(cat "$work/silent.err")"
[ ! -e "$work/late.png" ] || fail "the late answer's file was left behind"

# Every PNG layout: a name, ImageMagick's coder for it, how it is made.
while read -r name coder options; do
  # shellcheck disable=SC2086
  convert "$work/real.png" $options "$coder:$work/$name.png"
  "$render" --frames 0 "$work/$name.png" "$work/$name-expected.ppm" >/dev/null ||
    fail "the render tool cannot read $name"
  cp "$work/$name.png" "$work/$name copy%.png"
  answer 0 "file://$work/$name%20copy%25.png"
  "$shot_tool" "$work/$name.ppm" 2>"$work/shot.err" || fail "$name: $(cat "$work/shot.err")"
  count="$(differing "$work/$name-expected.ppm" "$work/$name.ppm")"
  [ "$count" = 0 ] || fail "$name: $count pixels differ from the render tool's reading"
  [ ! -e "$work/$name copy%.png" ] || fail "$name: the portal's file was left behind"
done <<CASES
rgb8 PNG24
rgba8 PNG32 -alpha set -channel A -evaluate set 50% +channel
rgb16 PNG48 -depth 16
rgba16 PNG64 -depth 16 -alpha set -channel A -evaluate set 30% +channel
palette PNG8 -colors 200
gray8 PNG -colorspace Gray -define png:color-type=0 -depth 8
grayalpha PNG -colorspace Gray -alpha set -define png:color-type=4 -depth 8
gray16 PNG -colorspace Gray -define png:color-type=0 -depth 16
interlaced PNG24 -interlace PNG
CASES
# Wider than the render tool takes, up to the portal's 32768 pixels a side
# (made here: ImageMagick's policy stops at 16384).
wide_png() { # WIDTH OUT.png [OUT.ppm]: one row of a pattern, and the PPM of it
  python3 - "$@" <<'PY'
import struct, sys, zlib
width, png = int(sys.argv[1]), sys.argv[2]
row = bytes((x * 7 + c * 50) & 0xFF for x in range(width) for c in range(3))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(png, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, 1, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(b"\0" + row)) + chunk(b"IEND", b""))
if len(sys.argv) > 3:
    with open(sys.argv[3], "wb") as out:
        out.write(b"P6\n%d 1\n255\n" % width + row)
PY
}
wide_png 20000 "$work/wide.png" "$work/wide-expected.ppm"
answer 0 "file://$work/wide.png"
"$shot_tool" "$work/wide.ppm" 2>"$work/shot.err" || fail "20000x1: $(cat "$work/shot.err")"
cmp -s "$work/wide-expected.ppm" "$work/wide.ppm" || fail "20000x1: not the picture in the file"
wide_png 32769 "$work/too-wide.png"
answer 0 "file://$work/too-wide.png"
if "$shot_tool" "$work/none.ppm" 2>"$work/refusal.err"; then fail "a picture 32769 pixels wide"; fi
[ "$(wc -l <"$work/refusal.err")" = 1 ] && grep -q "too large (limit: 32768 pixels a side)" "$work/refusal.err" ||
  fail "32769x1: not one line on its size: $(cat "$work/refusal.err")"
[ ! -e "$work/too-wide.png" ] || fail "32769x1: the portal's file was left behind"
echo "portal-answers: refusals said in one line; every PNG layout read as the render tool reads it;" \
  "up to 32768 pixels a side"
