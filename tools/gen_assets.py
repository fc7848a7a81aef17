#!/usr/bin/python3
# Regenerates every game asset (font, images, sounds) from data in this directory.
#
# Usage: /usr/bin/python3 tools/gen_assets.py [OUTPUT_DIR]   (default: assets)
# Needs Debian's python3-fonttools; everything else is the standard library.

import os
import sys

# Keep the source tree free of __pycache__ when the check script runs us.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from assets_font import build_font  # noqa: E402
from assets_images import build_images  # noqa: E402
from assets_sounds import build_sounds  # noqa: E402


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1] in ("-h", "--help")):
        sys.stderr.write("usage: %s [OUTPUT_DIR]\n" % argv[0])
        return 2
    out_dir = argv[1] if len(argv) == 2 else "assets"
    os.makedirs(out_dir, exist_ok=True)
    build_font(os.path.join(out_dir, "8bit_block.ttf"))
    build_images(out_dir)
    build_sounds(out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
