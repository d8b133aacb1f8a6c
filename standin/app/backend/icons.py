"""The application's icons under /img/, drawn once at start-up: a white invoice
page with a few lines on the brand blue."""

import struct
import zlib

BLUE = bytes((0x1F, 0x5F, 0xBF))
WHITE = bytes((0xFF, 0xFF, 0xFF))
GREY = bytes((0xB8, 0xC4, 0xD6))

# Shapes in fractions of the side: (left, top, right, bottom, colour); later ones
# are drawn over earlier ones.
_PAGE = (0.28, 0.18, 0.72, 0.82, WHITE)
_LINES = [
    (0.36, 0.30, 0.64, 0.34, GREY),
    (0.36, 0.42, 0.64, 0.46, GREY),
    (0.36, 0.54, 0.64, 0.58, GREY),
    (0.50, 0.68, 0.64, 0.73, BLUE),
]

ICON_SIZES = {
    "/img/icon-vyn-invoice.png": 128,
    "/img/icon-192.png": 192,
    "/img/icon-512.png": 512,
}


def _row(size, y):
    """One scan line as RGB bytes."""
    pixels = [BLUE] * size
    for left, top, right, bottom, colour in [_PAGE] + _LINES:
        if int(top * size) <= y < int(bottom * size):
            for x in range(int(left * size), int(right * size)):
                pixels[x] = colour
    return b"".join(pixels)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def draw_png(size):
    raw = bytearray()
    for y in range(size):
        raw += b"\x00"  # filter type: none
        raw += _row(size, y)
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def register(routes, cfg):
    for path, size in ICON_SIZES.items():
        png = draw_png(size)

        def serve(ex, png=png):
            ex.reply(200, png, "image/png", headers=[("Cache-Control", "max-age=86400")])

        routes.add(path, serve)
