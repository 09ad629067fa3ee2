#!/usr/bin/python3
"""Checks the committed utility icon: icotool lists exactly the thirteen
images (16, 24, 32 and 48 pixels in 4-, 8- and 32-bit colour, 256 pixels in
32-bit colour), paletted ones with full 16- and 256-entry palettes, the
256-pixel image stored as PNG; and the generator, run again, writes the
committed bytes.

usage: check_icon.py --icon FILE --generator make-icon.py --icotool ICOTOOL
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "binaries"))
from check_pe_binary import report  # noqa: E402

# (width, height, bit depth, palette size) -> how many images
EXPECTED = Counter({(size, size, depth, {4: 16, 8: 256, 32: 0}[depth]): 1
                    for size in (16, 24, 32, 48) for depth in (4, 8, 32)})
EXPECTED[(256, 256, 32, 0)] = 1
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def listed_images(icotool, path):
    result = subprocess.run([icotool, "-l", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip()
    images = []
    for line in result.stdout.splitlines():
        print(f"  {line}")
        fields = dict(re.findall(r"--([a-z-]+)=(\d+)", line))
        images.append(tuple(int(fields.get(key, -1))
                            for key in ("width", "height", "bit-depth", "palette-size")))
    return images, None


def png_stored_sizes(path):
    """Pixel sizes of the images kept as PNG, read from the icon directory."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    sizes = []
    for index in range(count):
        width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if data[offset:offset + len(PNG_SIGNATURE)] == PNG_SIGNATURE:
            sizes.append(width or 256)
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--icon", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--icotool", required=True)
    args = parser.parse_args()

    problems = []
    images, error = listed_images(args.icotool, args.icon)
    if images is None:
        problems.append(f"icotool cannot read {args.icon}: {error}")
    else:
        found = Counter(images)
        for image in sorted((EXPECTED - found).elements()):
            problems.append("missing %dx%d %d-bit (palette %d)" % image)
        for image in sorted((found - EXPECTED).elements()):
            problems.append("unexpected %dx%d %d-bit (palette %d)" % image)
        stored = png_stored_sizes(args.icon)
        if stored != [256]:
            problems.append(f"images stored as PNG: {stored or 'none'}, expected the 256-pixel one only")

    with tempfile.TemporaryDirectory() as scratch:
        rebuilt = os.path.join(scratch, "rebuilt.ico")
        result = subprocess.run([sys.executable, args.generator, "--output", rebuilt],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            problems.append(f"the generator failed: {result.stdout.strip()}")
        else:
            with open(rebuilt, "rb") as new, open(args.icon, "rb") as committed:
                if new.read() != committed.read():
                    problems.append(f"{args.generator} now writes other bytes than the committed "
                                    f"icon: run it and commit the result")

    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
