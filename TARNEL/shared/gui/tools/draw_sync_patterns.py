#!/usr/bin/env python3
"""Draws the sync-pattern pictures of the error-injection control word editor.

A sync is six half-bits: 000111 for a data word (c_d 0), 111000 for a
command or status word (c_d 1).  Error type 3 inverts one of them, stored as
bn 1, 2, 3, 5, 6 or 7 (bn 4 is never used).  Every picture is the waveform of
its pattern, first half-bit on the left; in a distorted pattern the inverted
half-bit is drawn in red over a grey dotted trace of the undistorted level.

Output (into the folder given, by default ../icons next to this script):
  cd<c_d>_bn<bn>.png  the twelve distorted patterns
  s_d_0.png           undistorted data-word sync
  k_s_o_s_1.png       undistorted command/status-word sync

Pure standard library and no time stamps in the files, so the same script
always writes the same bytes.  Run:  python3 draw_sync_patterns.py [folder]
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 80, 40
MARGIN_X = 4
HIGH_Y, LOW_Y = 6, 33          # centre rows of the two levels
THICK = 4                      # line thickness in pixels

BACKGROUND = (0, 0, 0, 0)      # transparent, so the picture suits any style
INK = (20, 20, 20, 255)
ERROR_INK = (220, 30, 30, 255)
GHOST_INK = (150, 150, 150, 255)
AXIS_INK = (190, 190, 190, 255)

UNDISTORTED = {0: "000111", 1: "111000"}
BN_OF_ITEM = (1, 2, 3, 5, 6, 7)
WEIGHT_OF_ITEM = (32, 16, 8, 4, 2, 1)


def distorted(cd, item):
    """Pattern text of error item 0..5 for sync c_d and the inverted index."""
    base = int(UNDISTORTED[cd], 2)
    value = base ^ WEIGHT_OF_ITEM[item]
    return format(value, "06b"), item


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[BACKGROUND] * w for _ in range(h)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def hline(self, x0, x1, yc, colour, dotted=False):
        top = yc - THICK // 2
        for x in range(min(x0, x1), max(x0, x1) + 1):
            if dotted and (x // 3) % 2:
                continue
            for y in range(top, top + THICK):
                self.put(x, y, colour)

    def vline(self, xc, y0, y1, colour):
        left = xc - THICK // 2
        top = min(y0, y1) - THICK // 2
        bottom = max(y0, y1) + THICK // 2
        for y in range(top, bottom + 1):
            for x in range(left, left + THICK):
                self.put(x, y, colour)

    def png(self):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row)
                       for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(pattern, inverted=None, original=None):
    c = Canvas(WIDTH, HEIGHT)
    step = (WIDTH - 2 * MARGIN_X) // 6
    x0 = MARGIN_X + (WIDTH - 2 * MARGIN_X - 6 * step) // 2
    mid = (HIGH_Y + LOW_Y) // 2
    # Zero line, faint, so the two levels read as positive and negative.
    for x in range(x0, x0 + 6 * step + 1, 2):
        c.put(x, mid, AXIS_INK)
    level = lambda bit: HIGH_Y if bit == "1" else LOW_Y
    if inverted is not None:
        left = x0 + inverted * step
        c.hline(left, left + step, level(original[inverted]), GHOST_INK, dotted=True)
    prev = None
    for i, bit in enumerate(pattern):
        left, right = x0 + i * step, x0 + (i + 1) * step
        colour = ERROR_INK if i == inverted else INK
        y = level(bit)
        if prev is not None and prev != y:
            edge = ERROR_INK if inverted in (i, i - 1) else INK
            c.vline(left, prev, y, edge)
        c.hline(left, right, y, colour)
        prev = y
    return c.png()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "icons")
    os.makedirs(out, exist_ok=True)
    files = {"s_d_0.png": draw(UNDISTORTED[0]), "k_s_o_s_1.png": draw(UNDISTORTED[1])}
    for cd in (0, 1):
        for item, bn in enumerate(BN_OF_ITEM):
            pattern, inv = distorted(cd, item)
            files["cd%d_bn%d.png" % (cd, bn)] = draw(pattern, inv, UNDISTORTED[cd])
    for name, data in sorted(files.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    print("wrote %d pictures to %s" % (len(files), os.path.normpath(out)))


if __name__ == "__main__":
    main()
