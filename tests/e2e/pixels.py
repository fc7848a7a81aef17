#!/usr/bin/python3
"""Reads pixels back from window screenshots for the end-to-end scripts."""
import sys

from PIL import Image


def load(path):
    return Image.open(path).convert("RGB")


def parse_box(args):
    x0, y0, x1, y1 = (int(a) for a in args)
    return x0, y0, x1, y1


def near(pixel, colour, tolerance):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def cmd_at(args):
    image = load(args[0])
    r, g, b = image.getpixel((int(args[1]), int(args[2])))
    print(f"{r},{g},{b}")


def cmd_size(args):
    image = load(args[0])
    print(f"{image.width}x{image.height}")


def colour_query(args):
    """FILE X0 Y0 X1 Y1 R G B [TOLERANCE] -> the box clipped to the image, its pixels, and a test of the colour."""
    image = load(args[0])
    x0, y0, x1, y1 = parse_box(args[1:5])
    colour = tuple(int(a) for a in args[5:8])
    tolerance = int(args[8]) if len(args) > 8 else 0
    box = (max(x0, 0), max(y0, 0), min(x1, image.width), min(y1, image.height))
    pixels = image.load()
    return box, lambda x, y: near(pixels[x, y], colour, tolerance)


def matches_in(args):
    """Every (x, y) of the box whose pixel has the colour, row by row."""
    (x0, y0, x1, y1), hit = colour_query(args)
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if hit(x, y)]


def cmd_count(args):
    """count FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: pixels of that colour in the box."""
    print(len(matches_in(args)))


def cmd_rows(args):
    """rows FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: first and last row holding that colour, or none."""
    ys = [y for _, y in matches_in(args)]
    print(f"{min(ys)} {max(ys)}" if ys else "none")


def cmd_cols(args):
    """cols FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: first and last column holding that colour, or none."""
    xs = [x for x, _ in matches_in(args)]
    print(f"{min(xs)} {max(xs)}" if xs else "none")


def cmd_bbox(args):
    """bbox FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: "left top right bottom" of that colour in the box, or none."""
    found = matches_in(args)
    xs, ys = [x for x, _ in found], [y for _, y in found]
    print(f"{min(xs)} {min(ys)} {max(xs)} {max(ys)}" if xs else "none")


def cmd_diff(args):
    """diff FILE1 FILE2 X0 Y0 X1 Y1: pixels that differ between two shots inside the box."""
    first, second = load(args[0]), load(args[1])
    x0, y0, x1, y1 = parse_box(args[2:6])
    x1 = min(x1, first.width, second.width)
    y1 = min(y1, first.height, second.height)
    a, b = first.load(), second.load()
    total = 0
    for y in range(max(y0, 0), y1):
        for x in range(max(x0, 0), x1):
            if a[x, y] != b[x, y]:
                total += 1
    print(total)


COMMANDS = {"at": cmd_at, "size": cmd_size, "count": cmd_count, "rows": cmd_rows, "cols": cmd_cols, "bbox": cmd_bbox, "diff": cmd_diff}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in COMMANDS:
        sys.exit("usage: pixels.py {" + ",".join(COMMANDS) + "} FILE ...")
    COMMANDS[sys.argv[1]](sys.argv[2:])
