#!/usr/bin/python3
"""Draws the utility's icon, a stopwatch whose orange wedge is the time left,
and builds Utility/res/Tarrow_WDT_Utility.ico from it with icotool.

usage: make-icon.py [--output FILE] [--png-dir DIR]

Thirteen images: 16, 24, 32 and 48 pixels in 4-bit, 8-bit and 32-bit colour,
and 256 pixels in 32-bit colour stored as PNG. Each size is drawn at its own
resolution, so the small ones stay sharp. The output is the same bytes on
every run: the drawing is plain arithmetic, the PNGs are written here with
no time or text chunks, and icotool adds nothing variable.

Python standard library and icotool (Debian: icoutils) only.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(ROOT, "Utility", "res", "Tarrow_WDT_Utility.ico")

SMALL_SIZES = (16, 24, 32, 48)
LARGE_SIZE = 256
PALETTED_DEPTHS = (4, 8)

CASE = (0x1E, 0x3A, 0x5F)      # rim, crown, button, hand, ticks
FACE = (0xFF, 0xFF, 0xFF)
TIME_LEFT = (0xF2, 0x8C, 0x28)
HIGHLIGHT = (0x4A, 0x78, 0xA8)  # the crown's top edge, from 32 pixels up


# ---- shapes: each answers whether a point (in pixels) lies inside ----------

def circle(cx, cy, r):
    r2 = r * r
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r2


def rectangle(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def wedge(cx, cy, r, start_deg, end_deg):
    """Clockwise from start to end, 0 degrees at twelve o'clock."""
    r2 = r * r

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if dx * dx + dy * dy > r2:
            return False
        angle = math.degrees(math.atan2(dx, -dy)) % 360.0
        return start_deg <= angle <= end_deg
    return inside


def bar(cx, cy, angle_deg, r0, r1, half_width):
    """A straight bar along a radius, from r0 to r1 out from the centre."""
    ux, uy = math.sin(math.radians(angle_deg)), -math.cos(math.radians(angle_deg))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        along = dx * ux + dy * uy
        across = -dx * uy + dy * ux
        return r0 <= along <= r1 and abs(across) <= half_width
    return inside


# ---- the artwork -------------------------------------------------------------

def stopwatch(size):
    """Layers (shape, colour), bottom first, laid out for one pixel size.

    The centre sits on a pixel corner and the crown, stem, rim and small
    hands are whole pixels wide, so their straight edges fall on pixel
    boundaries."""
    s = size / 16.0
    unit = max(1, round(s))                # one "design pixel", whole pixels
    cx = size / 2.0
    cy = size / 2.0 + unit                 # room for the crown above
    outer = size / 2.0 - unit              # the case touches the bottom edge
    rim = max(2, round(1.25 * s))          # a one-pixel rim fades at 16
    face = outer - rim
    stem_half = unit
    crown_half = 2 * unit

    layers = [
        (rectangle(cx - stem_half, 0, cx + stem_half, cy - outer + rim), CASE),
        (rectangle(cx - crown_half, 0, cx + crown_half, unit), CASE),
    ]
    if size >= 24:
        # The side button that starts and stops the watch.
        layers.append((bar(cx, cy, 45, outer - rim, outer + 1.5 * unit, unit), CASE))
    layers += [
        (circle(cx, cy, outer), CASE),
        (circle(cx, cy, face), FACE),
        (wedge(cx, cy, face - max(1, round(0.75 * s)), 0, 120), TIME_LEFT),
    ]
    if size >= 32:
        for angle in (90, 180, 270):
            layers.append((bar(cx, cy, angle, face - 1.5 * unit, face, unit / 2), CASE))
        layers.append((rectangle(cx - crown_half, 0, cx + crown_half, unit / 2), HIGHLIGHT))
    if size < 32:
        # One unit wide, left of the wedge's edge: a hand centred on a pixel
        # corner would be two units wide and swamp the face.
        hand = rectangle(cx - unit, cy - face + 2 * unit, cx, cy)
    else:
        half = max(1, round(0.75 * s)) / 2
        hand = bar(cx, cy, 0, -half, face - 1.5 * unit, half)
    layers += [(hand, CASE), (circle(cx, cy, max(1.0, 1.25 * unit)), CASE)]
    return layers


# ---- rendering ----------------------------------------------------------------

def render(size, samples):
    """For each pixel, row by row, the colours of its samples x samples
    sub-pixels (None where no layer covers one)."""
    layers = stopwatch(size)
    offsets = [(i + 0.5) / samples for i in range(samples)]
    pixels = []
    for py in range(size):
        for px in range(size):
            covered = []
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    colour = None
                    for inside, layer_colour in reversed(layers):
                        if inside(x, y):
                            colour = layer_colour
                            break
                    covered.append(colour)
            pixels.append(covered)
    return pixels


def average(colours):
    n = len(colours)
    return tuple((sum(c[i] for c in colours) + n // 2) // n for i in range(3))


def true_colour(pixels):
    """Smooth edges, with the coverage as alpha."""
    out = []
    for covered in pixels:
        opaque = [c for c in covered if c is not None]
        if not opaque:
            out.append((0, 0, 0, 0))
            continue
        alpha = (255 * len(opaque) + len(covered) // 2) // len(covered)
        out.append(average(opaque) + (alpha,))
    return out


def paletted(pixels, depth):
    """Fully opaque or fully transparent pixels (the mask of a paletted
    image). 4-bit takes each pixel's main layer colour, so only the
    artwork's own colours appear; 8-bit keeps the blends along edges."""
    colours = []
    for covered in pixels:
        opaque = [c for c in covered if c is not None]
        if 2 * len(opaque) < len(covered):
            colours.append(None)
        elif depth == 4:
            counts = Counter(opaque)
            colours.append(max(counts, key=lambda c: (counts[c], c)))
        else:
            colours.append(average(opaque))
    used = len(set(c for c in colours if c is not None))
    if used > 1 << depth:
        # The artwork has a handful of colours; more means a drawing fault.
        sys.exit(f"make-icon.py: {used} colours do not fit a {depth}-bit palette")
    # Transparent pixels take a colour already in use, so they cost no entry.
    return [CASE + (0,) if c is None else c + (255,) for c in colours]


# ---- files ------------------------------------------------------------------

def png_bytes(size, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    rows = bytearray()
    for y in range(size):
        rows.append(0)                     # filter: none
        for pixel in rgba[y * size:(y + 1) * size]:
            rows.extend(pixel)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def images():
    """(file name, icotool arguments before the file, RGBA pixels, size)."""
    for size in SMALL_SIZES:
        smooth = render(size, 8)
        coarse = render(size, 4)
        for depth in PALETTED_DEPTHS:
            yield f"{size}x{size}-{depth}bit.png", ["-b", str(depth)], paletted(coarse, depth), size
        yield f"{size}x{size}-32bit.png", ["-b", "32"], true_colour(smooth), size
    yield f"{LARGE_SIZE}x{LARGE_SIZE}-32bit.png", ["-r"], true_colour(render(LARGE_SIZE, 4)), LARGE_SIZE


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="the .ico to write")
    parser.add_argument("--png-dir", help="also keep the PNG of each image here")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        command = ["icotool", "-c", "-o", args.output]
        for name, options, rgba, size in images():
            path = os.path.join(args.png_dir or work, name)
            with open(path, "wb") as f:
                f.write(png_bytes(size, rgba))
            command += options + [path]
        os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
        try:
            subprocess.run(command, check=True)
        except FileNotFoundError:
            sys.exit("make-icon.py: icotool not found (Debian: apt-get install icoutils)")
        except subprocess.CalledProcessError as error:
            sys.exit(f"make-icon.py: icotool failed with status {error.returncode}")
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
