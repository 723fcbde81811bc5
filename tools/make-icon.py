#!/usr/bin/env python3
"""Draws tessaly's program icon and writes it as res/tessaly.ico.

The picture is what the program does: a landscape (the background picture) with a round inset
of another scene (the insert picture), and a ring where the two are mixed, as the grey edge of a
mask mixes them. Two images, 32 x 32 and 16 x 16, 16 colours each (4 bits per pixel, the
standard Windows palette), stored the classic way: a bitmap with an AND mask inside the icon file.

usage: tools/make-icon.py [OUTPUT]   (default: res/tessaly.ico beside this script's folder)
"""
import math
import os
import struct
import sys

# The standard 16-colour palette of Windows, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
TRANSPARENT = None


def landscape(u, v):
    """The background picture: a sunny day over two hills. u, v in 0..1, v downwards."""
    if math.hypot(u - 0.22, v - 0.22) < 0.11:
        return YELLOW                                   # sun
    if v > 0.76 + 0.06 * math.cos(2 * math.pi * (u - 0.80)):
        return LIME                                     # near hill
    if v > 0.62 + 0.07 * math.cos(2 * math.pi * (u - 0.25)):
        return GREEN                                    # far hill
    return AQUA                                         # sky


def night(u, v):
    """The insert picture: a moonlit night over the sea."""
    if v > 0.64:
        return TEAL                                     # sea
    moon = math.hypot(u - 0.50, v - 0.42) < 0.12
    bite = math.hypot(u - 0.56, v - 0.37) < 0.10
    if moon and not bite:
        return YELLOW                                   # crescent moon
    if (int(u * 32), int(v * 32)) in STARS:
        return WHITE
    return NAVY                                         # sky


STARS = {(22, 10), (25, 14), (21, 17)}                  # in 1/32 of the picture


def draw(size):
    """Returns size rows of size palette indices (or TRANSPARENT), top row first."""
    px = 1.0 / size                                     # one pixel in picture units
    cx, cy, radius = 0.56, 0.50, 0.30
    ring = 0.75 * px if size <= 16 else 1.0 * px        # half the width of the mixing ring
    margin = 0 if size <= 16 else 1                     # transparent edge of the large image
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = min(x, y, size - 1 - x, size - 1 - y)
            if edge < margin or (edge == margin and (x in (margin, size - 1 - margin)) and
                                 (y in (margin, size - 1 - margin))):
                row.append(TRANSPARENT)                 # outside the print, and its corners
                continue
            if edge == margin:
                row.append(BLACK)                       # the print's border
                continue
            u, v = (x + 0.5) * px, (y + 0.5) * px
            d = math.hypot(u - cx, v - cy)
            if d < radius - ring:
                row.append(night(u, v))
            elif d > radius + ring:
                row.append(landscape(u, v))
            else:                                        # the ring: both pictures, mixed
                row.append(night(u, v) if (x + y) % 2 else landscape(u, v))
        rows.append(row)
    return rows


def icon_image(rows):
    """One image of the icon file: information header, palette, colour bits, AND mask."""
    size = len(rows)
    colour_stride = (size * 4 + 31) // 32 * 4            # 4 bits per pixel, rows of whole DWORDs
    mask_stride = (size + 31) // 32 * 4                  # 1 bit per pixel
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):                          # bottom-up, as every bitmap
        line = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for x, index in enumerate(row):
            if index is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)         # AND 1: the screen shows through
                index = BLACK                           # and XOR 0 leaves it unchanged
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(colour) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def icon_file(images):
    """The icon directory followed by the images, largest first."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data),
                                 offset + len(body))
        body += data
    return directory + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "tessaly.ico")
    images = [(size, icon_image(draw(size))) for size in (32, 16)]
    with open(output, "wb") as f:
        f.write(icon_file(images))


if __name__ == "__main__":
    main()
