#!/usr/bin/env python3
"""Writes the application icon: the 32 x 32 image in the 16 standard
colours (4 bits per pixel) with its transparency mask, which a 96-DPI
display shows, then the same picture at 48 x 48 and 64 x 64 for displays
at 150 % and 200 %, so the system picks an image of the size it needs
instead of stretching the small one.

Usage: make_icon.py OUTPUT.ico
The picture is a cardboard box with a blue arrow going into it. The larger
images map each pixel of the 32-pixel drawing onto the block of pixels it
covers at their size, so they stay sharp and in the same 16 colours; they
are stored as PNG images, which keeps the program small."""
import struct
import sys
import zlib

PALETTE = [  # (red, green, blue) of the 16 standard colours
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, OLIVE, NAVY, SILVER, GREY, YELLOW, BLUE, AQUA, WHITE = 0, 3, 4, 7, 8, 11, 12, 14, 15
SIZE = 32
SIZES = (32, 48, 64)
CLEAR = None


def draw():
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            px[y][x] = c

    def fill(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, c)

    # Box front and side, with outlines.
    fill(4, 16, 21, 29, YELLOW)
    for x in range(22, 28):
        fill(x, 16 - (x - 21) // 2, x, 29 - (x - 21) // 2, OLIVE)
    fill(4, 16, 21, 16, BLACK)
    fill(4, 29, 21, 29, BLACK)
    fill(4, 16, 4, 29, BLACK)
    fill(21, 16, 21, 29, BLACK)
    for x in range(22, 28):
        put(x, 16 - (x - 21) // 2, BLACK)
        put(x, 29 - (x - 21) // 2, BLACK)
    fill(27, 13, 27, 27, BLACK)
    # Open flaps.
    for i in range(6):
        put(4 - i // 2, 15 - i, OLIVE)
        put(21 + i // 3, 15 - i, OLIVE)
    # Tape across the front.
    fill(11, 17, 14, 28, OLIVE)
    # The arrow, coming down into the box.
    fill(11, 1, 14, 10, BLUE)
    for row in range(6):
        fill(7 + row, 10 + row, 18 - row, 10 + row, BLUE)
    fill(12, 1, 13, 9, AQUA)
    return px


def scaled(px, size):
    """The drawing at size x size: each target pixel takes the source pixel
    its centre falls on."""
    return [[px[(2 * y + 1) * SIZE // (2 * size)][(2 * x + 1) * SIZE // (2 * size)] for x in range(size)]
            for y in range(size)]


def image_bytes(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    colours = bytearray()
    mask = bytearray()
    mask_row = (size + 31) // 32 * 4  # rows of the mask end on a 32-bit boundary
    for y in reversed(range(size)):  # bottom-up rows
        row = px[y]
        for x in range(0, size, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            colours.append(hi << 4 | lo)
        bits = 0
        for x in range(size):
            bits = bits << 1 | (1 if row[x] is None else 0)
        bits <<= mask_row * 8 - size
        mask += bits.to_bytes(mask_row, 'big')
    return header + palette + bytes(colours) + bytes(mask)


def png_bytes(px):
    """The picture as a PNG with a palette: the 16 colours, then a 17th,
    fully transparent, for the clear pixels. An icon may hold PNG images
    (from Vista on); compressed, the large ones cost a fraction of their
    bitmap's bytes in the program."""
    size = len(px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    rows = b''.join(b'\0' + bytes(16 if c is None else c for c in row) for row in px)
    palette = b''.join(bytes(rgb) for rgb in PALETTE) + b'\0\0\0'
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 3, 0, 0, 0))
            + chunk(b'PLTE', palette) + chunk(b'tRNS', b'\xff' * 16 + b'\0')
            + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def icon_bytes(px):
    images = [image_bytes(px)] + [png_bytes(scaled(px, size)) for size in SIZES[1:]]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in zip(SIZES, images):
        colours, bits = (16, 4) if size == SIZE else (0, 8)
        entries += struct.pack('<BBBBHHII', size, size, colours, 0, 1, bits, len(image), offset)
        offset += len(image)
    return directory + entries + b''.join(images)


if __name__ == '__main__':
    with open(sys.argv[1], 'wb') as out:
        out.write(icon_bytes(draw()))
