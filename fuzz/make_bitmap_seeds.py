#!/usr/bin/env python3
"""Writes the seed files of fuzz_bitmap: small valid BMP files of every depth and header the reader takes."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "fuzz_bitmap")


def bmp(width, height, bits, rows, palette=(), compression=0, masks=(), info_bytes=40):
    core = info_bytes == 12
    entry = 3 if core else 4
    extra = struct.pack("<%dI" % len(masks), *masks) if info_bytes == 40 else b""
    pal = b"".join(struct.pack("<BBB", b, g, r) + (b"" if core else b"\0") for r, g, b in palette)
    if core:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", info_bytes, width, height, 1, bits, compression, 0, 3780, 3780,
                           len(palette) if bits <= 8 else 0, 0)
        if info_bytes > 40:
            tail = struct.pack("<%dI" % len(masks), *masks) if masks else b""
            info += tail + b"\0" * (info_bytes - 40 - len(tail))
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(row.ljust(stride, b"\0") for row in rows)
    offset = 14 + len(info) + len(extra) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + extra + pal + pixels


SEEDS = {
    "1bit.bmp": bmp(5, 2, 1, [b"\xa8", b"\x50"], palette=[(255, 255, 255), (0, 0, 0)]),
    "4bit.bmp": bmp(3, 2, 4, [b"\x12\x30", b"\x01\x20"], palette=[(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]),
    "8bit.bmp": bmp(3, 2, 8, [b"\x00\x01\x02", b"\x02\x01\x00"], palette=[(10, 20, 30), (200, 0, 0), (0, 0, 200)]),
    "16bit.bmp": bmp(2, 2, 16, [b"\x00\x7c\x1f\x00", b"\xe0\x03\xff\x7f"]),
    "16bit_565.bmp": bmp(2, 1, 16, [b"\x00\xf8\x1f\x00"], compression=3, masks=(0xF800, 0x07E0, 0x001F)),
    "24bit.bmp": bmp(3, 2, 24, [b"\x00\x00\xff\x00\xff\x00\xff\x00\x00", b"\xff" * 9]),
    "24bit_topdown.bmp": bmp(2, -2, 24, [b"\x00\x00\xff\x00\xff\x00", b"\xff\x00\x00\x00\x00\x00"]),
    "32bit.bmp": bmp(2, 2, 32, [b"\x01\x02\x03\x00\xff\xff\xff\x00", b"\x00" * 8]),
    "32bit_bitfields_v5.bmp": bmp(2, 1, 32, [b"\x01\x02\x03\x00\xff\x00\x00\x00"], compression=3,
                                  masks=(0x000000FF, 0x0000FF00, 0x00FF0000), info_bytes=124),
    "core_8bit.bmp": bmp(2, 1, 8, [b"\x00\x01"], palette=[(0, 0, 0), (255, 255, 0)] + [(0, 0, 0)] * 254,
                         info_bytes=12),
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
