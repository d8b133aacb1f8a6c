#!/usr/bin/env python3
"""Writes the application bundle's icon file (.icns) from a PNG drawing function.

Usage: make_icns.py DRAWING_MODULE OUTPUT

DRAWING_MODULE is a Python file with draw_png(size) -> PNG bytes of a size x size image
(the stand-in back-end's icons.py for development builds). The icon file holds one PNG per
size that Finder and the Dock ask for, under the element types that name those sizes.
"""

import importlib.util
import struct
import sys

# Element type -> side in pixels. The @2x types hold the double-density image of a size.
ICON_ELEMENTS = [
    (b"icp4", 16),
    (b"ic11", 32),  # 16 pt @2x
    (b"icp5", 32),
    (b"ic12", 64),  # 32 pt @2x
    (b"ic07", 128),
    (b"ic13", 256),  # 128 pt @2x
    (b"ic08", 256),
    (b"ic14", 512),  # 256 pt @2x
    (b"ic09", 512),
    (b"ic10", 1024),  # 512 pt @2x
]


def load_drawing(path):
    spec = importlib.util.spec_from_file_location("icon_drawing", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.draw_png


def icns(draw_png):
    """An icon file: the magic and total length, then (type, length, PNG) per element, every
    length counting its own 8-byte header, all big-endian."""
    drawn = {}
    elements = b""
    for kind, side in ICON_ELEMENTS:
        if side not in drawn:
            drawn[side] = draw_png(side)
        png = drawn[side]
        elements += kind + struct.pack(">I", 8 + len(png)) + png
    return b"icns" + struct.pack(">I", 8 + len(elements)) + elements


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    data = icns(load_drawing(argv[1]))
    with open(argv[2], "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
