#!/usr/bin/env python3
"""Wraps a PNG in an icon container: one image stored as PNG, as Windows reads icons since Vista.

Usage: png_to_ico.py IN.png OUT.ico
"""
import struct
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        png = f.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        sys.exit(f"{source}: not a PNG")
    width, height = struct.unpack(">II", png[16:24])
    if width > 256 or height > 256:
        sys.exit(f"{source}: {width} x {height} is larger than an icon may be")
    header = struct.pack("<HHH", 0, 1, 1)
    # A size of 256 is written as 0; no palette, one plane, 32 bits a pixel, then the image's bytes and place.
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    with open(target, "wb") as f:
        f.write(header + entry + png)


if __name__ == "__main__":
    main()
