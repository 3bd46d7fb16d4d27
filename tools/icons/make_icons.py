#!/usr/bin/env python3
"""Draws the saver's icons: a monitor whose picture melts and drips over the
bezel. Writes resources/icons/vitrascope.ico (32x32 and 16x16, the large
class icon 107) and resources/icons/small.ico (16x16, the small icon 108),
and the same drawing as PNG files for the Linux icon theme,
resources/icons/png/vitrascope-SIZE.png.

Standard library only. Shapes are drawn at four times the size and averaged
down, so the edges are smooth. Run from anywhere:
    python3 tools/icons/make_icons.py
"""
import math
import os
import struct
import zlib

SUPERSAMPLE = 4
# The sizes of the icon theme's PNG files.
PNG_SIZES = [16, 32, 48, 128, 256]

BEZEL = (44, 46, 56)
BEZEL_EDGE = (90, 94, 110)
STAND = (120, 124, 138)
SKY_TOP = (40, 110, 220)
SKY_BOTTOM = (120, 200, 255)
MELT_TOP = (255, 170, 40)
MELT_BOTTOM = (230, 60, 30)

# Drips below the screen's lower edge: (centre x, width, lower end y), in
# units of the icon's size.
DRIPS = [(0.25, 0.09, 0.80), (0.45, 0.07, 0.92), (0.62, 0.10, 0.86), (0.80, 0.06, 0.74)]


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def inside_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def melt_colour(y, top, bottom):
    return lerp(MELT_TOP, MELT_BOTTOM, min(max((y - top) / (bottom - top), 0.0), 1.0))


def in_drip(x, y, screen_bottom):
    for centre, width, end in DRIPS:
        half = width / 2
        if abs(x - centre) <= half and screen_bottom - 0.02 <= y <= end - half:
            return True
        if (x - centre) ** 2 + (y - (end - half)) ** 2 <= half ** 2:
            return True
    return False


def sample(x, y):
    """Colour (r, g, b, a) of the point (x, y) in the unit square, y down."""
    screen = (0.14, 0.16, 0.86, 0.62)  # left, top, right, bottom
    melt_line = 0.46
    if in_drip(x, y, screen[3]):
        return melt_colour(y, melt_line, 0.95) + (255,)
    left, top, right, bottom = screen
    if left <= x <= right and top <= y <= bottom:
        # The desktop picture: sky above, the melting part below a wavy line.
        wave = 0.035 * math.sin((x - left) * 28)
        if y > melt_line + wave:
            return melt_colour(y, melt_line, 0.95) + (255,)
        return lerp(SKY_TOP, SKY_BOTTOM, (y - top) / (melt_line - top)) + (255,)
    if inside_rounded_rect(x, y, 0.06, 0.08, 0.94, 0.70, 0.06):
        edge = not inside_rounded_rect(x, y, 0.09, 0.11, 0.91, 0.67, 0.04)
        return (BEZEL_EDGE if edge else BEZEL) + (255,)
    if 0.42 <= x <= 0.58 and 0.70 <= y <= 0.84:
        return STAND + (255,)
    if inside_rounded_rect(x, y, 0.26, 0.84, 0.74, 0.94, 0.04):
        return STAND + (255,)
    return (0, 0, 0, 0)


def render(size):
    """Rows top-down of (r, g, b, a), averaged over SUPERSAMPLE^2 samples."""
    n = SUPERSAMPLE
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def icon_image(size):
    """One icon image: a BITMAPINFOHEADER, 32-bit pixels bottom-up, AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def write_ico(path, sizes):
    images = [icon_image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_png(path, size):
    """An 8-bit RGBA PNG, no interlace, each row with filter type 0."""
    rows = render(size)
    # Just past the wave's crest the sky's blend overshoots a little: clamp
    # here, so that the icons' bytes stay as they are.
    raw = b"".join(b"\0" + bytes(min(c, 255) for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = os.path.join(root, "resources", "icons")
    os.makedirs(folder, exist_ok=True)
    write_ico(os.path.join(folder, "vitrascope.ico"), [32, 16])
    write_ico(os.path.join(folder, "small.ico"), [16])
    os.makedirs(os.path.join(folder, "png"), exist_ok=True)
    for size in PNG_SIZES:
        write_png(os.path.join(folder, "png", "vitrascope-%d.png" % size), size)


if __name__ == "__main__":
    main()
