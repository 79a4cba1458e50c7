#!/usr/bin/env python3
"""Checks the application icon that scripts/make-icon.py draws.

Usage: check_icon.py [--books] MAKE_ICON_SCRIPT [ICON]

With --books, the readers' window's icon (make-icon.py --books), which must
also differ from the dialog's.

Draws the icon twice into a temporary folder and requires the two files to be
equal byte for byte, then reads the icon (ICON when given, for instance the
one a build produced, else the one just drawn) and checks its structure: the
nine images in group order, each an uncompressed device-independent bitmap
whose size, colour depth, palette, colour bits and 1-bit mask agree with the
directory entry. Prints one line per failed check; exits 1 when any failed.
"""

import os
import struct
import subprocess
import sys
import tempfile

# Group order: (width and height, bits per pixel).
EXPECTED = [
    (48, 4), (32, 4), (16, 4),
    (48, 8), (32, 8), (16, 8),
    (48, 24), (32, 24), (16, 24),
]

# The platform's standard 16 colours, in order; a 16-colour image in another
# palette shows wrong colours on a 16-colour display.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def pixel_value(row, x, bits):
    if bits == 24:
        return tuple(row[3 * x:3 * x + 3])
    if bits == 8:
        return row[x]
    if bits == 4:
        return row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 0x0F
    return row[x // 8] >> (7 - x % 8) & 1


def read_image(name, data, size, bits):
    """Checks one image; returns its mask as rows top-down (1 = transparent),
    or None when its layout is broken."""
    if not check(len(data) >= 40, f"{name}: shorter than a BITMAPINFOHEADER"):
        return None
    (header_size, width, height, planes, bit_count, compression, size_image,
     _xppm, _yppm, used, _important) = struct.unpack_from("<IiiHHIIiiII", data)
    check(header_size == 40, f"{name}: header size {header_size}, not a BITMAPINFOHEADER")
    check(width == size and height == 2 * size,
          f"{name}: bitmap {width} x {height}, expected {size} x {2 * size} (colour and mask)")
    check(planes == 1, f"{name}: {planes} planes")
    check(bit_count == bits, f"{name}: {bit_count} bits per pixel in the bitmap")
    check(compression == 0, f"{name}: compression {compression} (must be BI_RGB)")
    palette_entries = 0 if bits == 24 else (used or 1 << bits)
    check(bits == 24 or palette_entries == 1 << bits,
          f"{name}: {palette_entries} palette entries, expected {1 << bits}")
    check(bits != 24 or used == 0, f"{name}: a true-colour image with a palette")
    colour_size, mask_size = stride(size, bits) * size, stride(size, 1) * size
    check(size_image in (0, colour_size + mask_size), f"{name}: image size field {size_image}")
    expected_length = 40 + 4 * palette_entries + colour_size + mask_size
    if not check(len(data) == expected_length,
                 f"{name}: {len(data)} bytes, expected {expected_length} "
                 "(header, palette, colour bits and an AND mask)"):
        return None
    palette = [tuple(data[40 + 4 * i:40 + 4 * i + 3][::-1]) for i in range(palette_entries)]
    if bits == 4:
        check(palette == VGA16, f"{name}: not the standard 16-colour palette")
    colours_at = 40 + 4 * palette_entries
    mask_at = colours_at + colour_size
    colour_rows, mask_rows = [], []
    for y in range(size):  # bottom-up in the file
        row = data[colours_at + y * stride(size, bits):colours_at + (y + 1) * stride(size, bits)]
        mask = data[mask_at + y * stride(size, 1):mask_at + (y + 1) * stride(size, 1)]
        colour_rows.insert(0, [pixel_value(row, x, bits) for x in range(size)])
        mask_rows.insert(0, [pixel_value(mask, x, 1) for x in range(size)])
    opaque = sum(row.count(0) for row in mask_rows)
    check(0 < opaque < size * size, f"{name}: the mask is all {'opaque' if opaque else 'clear'}")
    for y in range(size):
        for x in range(size):
            colour = colour_rows[y][x]
            rgb = colour if bits == 24 else (palette[colour] if colour < len(palette) else None)
            if rgb is None:
                check(False, f"{name}: pixel {x},{y} uses a colour beyond the palette")
                return None
            if mask_rows[y][x] == 1 and rgb != (0, 0, 0):
                check(False, f"{name}: transparent pixel {x},{y} is not black in the colour bits "
                      "(it would tint the background)")
                return None
    return mask_rows


def check_icon(icon):
    if not check(len(icon) >= 6, "shorter than an icon directory"):
        return
    reserved, kind, count = struct.unpack_from("<HHH", icon)
    check(reserved == 0 and kind == 1, f"directory reserved {reserved}, type {kind} (1 = icon)")
    if not check(count == len(EXPECTED), f"{count} images, expected {len(EXPECTED)}"):
        return
    masks = {}
    end_of_last = 6 + 16 * count
    for number, (size, bits) in enumerate(EXPECTED, start=1):
        name = f"image {number} ({size} x {size}, {bits} bpp)"
        width, height, colours, reserved, planes, bit_count, length, offset = struct.unpack_from(
            "<BBBBHHII", icon, 6 + 16 * (number - 1))
        check((width, height) == (size, size), f"{name}: entry says {width} x {height}")
        check(colours == (16 if bits == 4 else 0), f"{name}: entry's colour count {colours}")
        check(reserved == 0, f"{name}: entry's reserved byte {reserved}")
        check(planes == 1 and bit_count == bits,
              f"{name}: entry says {planes} planes, {bit_count} bits per pixel")
        if not check(offset >= end_of_last and offset + length <= len(icon),
                     f"{name}: bytes {offset}..{offset + length} overlap another part or "
                     f"lie beyond the file's {len(icon)} bytes"):
            continue
        end_of_last = offset + length
        data = icon[offset:offset + length]
        check(data[:8] != b"\x89PNG\r\n\x1a\n", f"{name}: stored as PNG")
        mask = read_image(name, data, size, bits)
        if mask is not None:
            masks.setdefault(size, []).append((bits, mask))
    check(end_of_last == len(icon), f"{len(icon) - end_of_last} bytes after the last image")
    # One picture in three colour depths: where it is see-through must agree.
    for size, variants in masks.items():
        for bits, mask in variants[1:]:
            check(mask == variants[0][1],
                  f"{size} x {size}: the {bits} bpp mask differs from the {variants[0][0]} bpp one")


def draw(script, options, path):
    subprocess.run([sys.executable, script, *options, path], check=True)
    with open(path, "rb") as file:
        return file.read()


def main(arguments):
    options = arguments[:1] if arguments[:1] == ["--books"] else []
    arguments = arguments[len(options):]
    if len(arguments) not in (1, 2):
        sys.stderr.write(__doc__)
        return 2
    script = arguments[0]
    with tempfile.TemporaryDirectory() as folder:
        drawn = [draw(script, options, os.path.join(folder, f"icon{attempt}.ico"))
                 for attempt in (1, 2)]
        if options:
            dialogs = draw(script, [], os.path.join(folder, "dialog.ico"))
            check(dialogs != drawn[0], "the readers' window's icon is the dialog's")
    check(drawn[0] == drawn[1], "two runs of the script wrote different files")
    if len(arguments) == 2:
        with open(arguments[1], "rb") as file:
            icon = file.read()
        check(icon == drawn[0], f"{arguments[1]} is not what the script draws now")
    else:
        icon = drawn[0]
    check_icon(icon)
    for failure in failures:
        print("FAIL:", failure)
    print(f"icon: {len(EXPECTED)} images checked, {len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
