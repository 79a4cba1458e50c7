#!/usr/bin/env python3
"""Draws Quillan's application icon and writes it as one .ico file.

The picture: a page of text with a folded corner, cut across by a dashed red
line that a pair of scissors follows (the scissors only where there is room
for them). It is drawn from shapes, sampled 4 x 4 times per pixel, once for
each size, with the small details (line widths, dashes) set per size so that
the 16-pixel image stays crisp.

The file holds nine images, in this order: 48, 32 and 16 pixels in 16
colours, the same in 256 colours, the same in true colour. Every image is an
uncompressed device-independent bitmap (BITMAPINFOHEADER, height doubled for
the mask) followed by a 1-bit transparency mask; no alpha channel, no PNG.
The output depends on nothing but this script, byte for byte.

With --books it draws the readers' window's icon instead: the same page
with a second page behind it and a red bookmark hanging from its top, in
place of the cut line and the scissors.

Usage: make-icon.py [--books] OUTPUT.ico
"""

import math
import struct
import sys

SIZES = (48, 32, 16)
BIT_COUNTS = (4, 8, 24)
SAMPLES = 4  # per axis and pixel

# The standard 16-colour palette of the platform, in its usual order.
VGA16 = (
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
)
BLACK, NAVY, SILVER, GREY, RED, BLUE, WHITE = 0, 4, 7, 8, 9, 12, 15


class Ink:
    """A colour of the artwork: its true colour and its 16-colour stand-in."""

    def __init__(self, rgb, index16):
        self.rgb = rgb
        self.index16 = index16


OUTLINE = Ink((40, 48, 64), BLACK)
PAGE_TOP = Ink((255, 255, 255), WHITE)
PAGE_BOTTOM = Ink((226, 234, 246), WHITE)
FOLD = Ink((190, 202, 220), SILVER)
TEXT = Ink((70, 100, 170), NAVY)
CUT = Ink((222, 34, 34), RED)
HANDLE = Ink((30, 100, 210), BLUE)
BLADE = Ink((118, 126, 142), GREY)
INKS = (OUTLINE, PAGE_TOP, PAGE_BOTTOM, FOLD, TEXT, CUT, HANDLE, BLADE)

# Details that do not scale smoothly, per image size, in pixels.
HINTS = {
    16: {"text": 1, "rows": (4, 6, 10, 12), "cut": 1, "dash": 2, "gap": 1, "scissors": False},
    32: {"text": 1, "rows": (7, 10, 19, 22, 25), "cut": 2, "dash": 3, "gap": 2, "scissors": True},
    48: {"text": 2, "rows": (9, 13, 17, 28, 32, 36, 40), "cut": 2, "dash": 4, "gap": 2,
         "scissors": True},
}


# Shapes: each is a test of whether a point (x, y) in pixels lies inside.

def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def below_diagonal(x0, y0, x1, y1, bound):
    """The page without its folded corner: x - y stays at most the bound."""
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1 and x - y <= bound


def fold_triangle(x0, y1, bound):
    return lambda x, y: x >= x0 and y < y1 and x - y <= bound


def dashes(x0, x1, y0, y1, dash, gap):
    period = dash + gap
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1 and (x - x0) % period < dash


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def disc(cx, cy, radius):
    return ring(cx, cy, radius, 0)


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s1, s2, s3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)

    return inside


def bar(p, q, width):
    """A straight stroke of the given width with round ends."""
    length2 = (q[0] - p[0]) ** 2 + (q[1] - p[1]) ** 2

    def inside(x, y):
        t = ((x - p[0]) * (q[0] - p[0]) + (y - p[1]) * (q[1] - p[1])) / length2
        t = min(1.0, max(0.0, t))
        dx, dy = x - (p[0] + t * (q[0] - p[0])), y - (p[1] + t * (q[1] - p[1]))
        return dx * dx + dy * dy <= width * width / 4

    return inside


def ribbon(x0, x1, top, bottom, notch):
    """A bookmark: a strip whose lower end is cut in a V."""
    middle = (x0 + x1) / 2
    half = (x1 - x0) / 2

    def inside(x, y):
        if not (x0 <= x < x1 and top <= y < bottom):
            return False
        return y < bottom - notch + notch * abs(x - middle) / half

    return inside


def book_scene(size):
    """The readers' window's icon: a page before a second one, and a bookmark."""
    unit = size / 48
    hint = HINTS[size]

    def px(value):
        return round(value * unit)

    page = [shape for shape in scene(size, with_cut=False)]
    back = [
        (below_diagonal(px(4), px(7), px(34), px(46), px(34) - px(10) - px(7)), OUTLINE),
        (below_diagonal(px(4) + 1, px(7) + 1, px(34) - 1, px(46) - 1,
                        px(34) - px(10) - px(7) - math.sqrt(2)), PAGE_BOTTOM),
    ]
    width = max(2, px(6))
    mark = [(ribbon(px(16), px(16) + width, 0, px(22), max(1, px(4))), CUT)]
    del hint
    return back + page + mark


def scene(size, with_cut=True):
    """The shapes of one image, back to front, each with its ink (or a
    function giving the ink at a point, for the page's shading)."""
    hint = HINTS[size]
    unit = size / 48  # the artwork is laid out on a 48-unit square

    def px(value):
        return round(value * unit)

    left, top, right, bottom = px(10), px(3), px(40), px(46)
    fold = px(10)
    bound = right - fold - top  # x - y on the diagonal of the fold
    cut_y = px(23)
    text_left, text_right = left + px(5), right - px(5)

    def page_shading(_x, y):
        t = (y - top) / (bottom - top)
        mixed = tuple(round(a + (b - a) * t) for a, b in zip(PAGE_TOP.rgb, PAGE_BOTTOM.rgb))
        return Ink(mixed, WHITE)

    shapes = [
        (below_diagonal(left, top, right, bottom, bound), OUTLINE),
        (below_diagonal(left + 1, top + 1, right - 1, bottom - 1, bound - math.sqrt(2)),
         page_shading),
        (fold_triangle(right - fold, top + fold, bound), OUTLINE),
        (fold_triangle(right - fold + 1, top + fold - 1, bound - math.sqrt(2)), FOLD),
    ]
    # Lines of text; the last line of each block is a paragraph's short end.
    rows = hint["rows"]
    for number, row in enumerate(rows):
        ends_block = number + 1 == len(rows) or (rows[number + 1] > cut_y > row)
        end = text_left + (text_right - text_left) * 3 // 5 if ends_block else text_right
        if row < top + fold + 1:
            end = min(end, right - fold - 2)
        shapes.append((box(text_left, row, end, row + hint["text"]), TEXT))

    if not with_cut:
        return shapes
    if hint["scissors"]:
        pivot = (px(13), cut_y + hint["cut"] / 2)
        shapes.append((dashes(round(pivot[0]), size, cut_y, cut_y + hint["cut"],
                              hint["dash"], hint["gap"]), CUT))
        tip_dx, tip_dy = 12 * unit, 5.5 * unit
        shapes += [
            (triangle((pivot[0] - 1.5 * unit, pivot[1] - 1.5 * unit),
                      (pivot[0] + 1.5 * unit, pivot[1] + 1.5 * unit),
                      (pivot[0] + tip_dx, pivot[1] - tip_dy)), BLADE),
            (triangle((pivot[0] - 1.5 * unit, pivot[1] + 1.5 * unit),
                      (pivot[0] + 1.5 * unit, pivot[1] - 1.5 * unit),
                      (pivot[0] + tip_dx, pivot[1] + tip_dy)), BLADE),
        ]
        for direction in (-1, 1):
            centre = (5.5 * unit, pivot[1] + direction * 6.5 * unit)
            shapes.append((bar(pivot, centre, 2.2 * unit), HANDLE))
            shapes.append((ring(centre[0], centre[1], 4.5 * unit, 2.2 * unit), HANDLE))
        shapes.append((disc(pivot[0], pivot[1], 1.2 * unit), OUTLINE))
    else:
        shapes.append((dashes(0, size, cut_y, cut_y + hint["cut"], hint["dash"], hint["gap"]),
                       CUT))
    return shapes


class Picture:
    """One size of the artwork: per pixel, whether it is opaque, its true
    colour and its 16-colour index."""

    def __init__(self, size, books=False):
        self.size = size
        self.opaque = []
        self.rgb = []
        self.index16 = []
        shapes = book_scene(size) if books else scene(size)
        for y in range(size):
            for x in range(size):
                self._sample(shapes, x, y)

    def _sample(self, shapes, x, y):
        colours = []
        votes = {}
        for j in range(SAMPLES):
            for i in range(SAMPLES):
                sx, sy = x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES
                ink = None
                for inside, paint in reversed(shapes):
                    if inside(sx, sy):
                        ink = paint(sx, sy) if callable(paint) else paint
                        break
                if ink is not None:
                    colours.append(ink.rgb)
                    votes[ink.index16] = votes.get(ink.index16, 0) + 1
        opaque = 2 * len(colours) >= SAMPLES * SAMPLES
        self.opaque.append(opaque)
        if not opaque:
            self.rgb.append((0, 0, 0))
            self.index16.append(BLACK)
            return
        self.rgb.append(tuple(round(sum(c[k] for c in colours) / len(colours)) for k in range(3)))
        # The most-voted index; ties go to the darker, which keeps thin lines.
        self.index16.append(max(sorted(votes), key=lambda index: (votes[index], -sum(VGA16[index]))))


def palette256():
    """The 16 standard colours, the artwork's own inks with the steps of the
    page's shading, a 6 x 6 x 6 colour cube, then greys up to 256 entries."""
    colours = list(VGA16)
    shades = [tuple(round(a + (b - a) * step / 8) for a, b in zip(PAGE_TOP.rgb, PAGE_BOTTOM.rgb))
              for step in range(1, 8)]
    for rgb in [ink.rgb for ink in INKS] + shades:
        if rgb not in colours:
            colours.append(rgb)
    for r in range(6):
        for g in range(6):
            for b in range(6):
                colour = (r * 51, g * 51, b * 51)
                if colour not in colours:
                    colours.append(colour)
    level = 8
    while len(colours) < 256:
        if (level, level, level) not in colours:
            colours.append((level, level, level))
        level += 8
    return colours[:256]


def nearest(palette, rgb, cache):
    if rgb not in cache:
        cache[rgb] = min(range(len(palette)),
                         key=lambda i: sum((palette[i][k] - rgb[k]) ** 2 for k in range(3)))
    return cache[rgb]


def row_stride(width, bit_count):
    return (width * bit_count + 31) // 32 * 4


def pack_row(values, bit_count, stride):
    data = bytearray()
    if bit_count == 24:
        for r, g, b in values:
            data += bytes((b, g, r))
    elif bit_count == 8:
        data += bytes(values)
    elif bit_count == 4:
        for i in range(0, len(values), 2):
            high = values[i]
            low = values[i + 1] if i + 1 < len(values) else 0
            data.append(high << 4 | low)
    else:  # 1 bit, leftmost pixel in the highest bit
        for i in range(0, len(values), 8):
            byte = 0
            for bit, value in enumerate(values[i:i + 8]):
                byte |= value << (7 - bit)
            data.append(byte)
    return bytes(data) + bytes(stride - len(data))


def encode_image(picture, bit_count):
    """BITMAPINFOHEADER, palette, colour bits and mask, rows bottom-up."""
    size = picture.size
    if bit_count == 4:
        palette = list(VGA16)
        pixels = picture.index16
    elif bit_count == 8:
        palette = palette256()
        cache = {}
        pixels = [nearest(palette, rgb, cache) for rgb in picture.rgb]
    else:
        palette = []
        pixels = picture.rgb
    # Transparent pixels are black in the colour bits, so that the mask's
    # AND followed by the colour's XOR leaves the background untouched.
    pixels = [p if opaque else (0, 0, 0) if bit_count == 24 else 0
              for p, opaque in zip(pixels, picture.opaque)]
    mask = [0 if opaque else 1 for opaque in picture.opaque]

    colour_stride, mask_stride = row_stride(size, bit_count), row_stride(size, 1)
    colour_bits = b"".join(pack_row(pixels[y * size:(y + 1) * size], bit_count, colour_stride)
                           for y in reversed(range(size)))
    mask_bits = b"".join(pack_row(mask[y * size:(y + 1) * size], 1, mask_stride)
                         for y in reversed(range(size)))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bit_count, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, len(palette), 0)
    quads = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + quads + colour_bits + mask_bits


def build_icon(books=False):
    pictures = {size: Picture(size, books) for size in SIZES}
    images = [(size, bits, encode_image(pictures[size], bits))
              for bits in BIT_COUNTS for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, bits, data in images:
        colour_count = 16 if bits == 4 else 0  # 0 stands for 256 and more
        entries += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bits, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, _, data in images)


def main(arguments):
    books = arguments[:1] == ["--books"]
    if books:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.stderr.write("usage: make-icon.py [--books] OUTPUT.ico\n")
        return 2
    icon = build_icon(books)
    with open(arguments[0], "wb") as output:
        output.write(icon)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
