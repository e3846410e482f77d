#!/usr/bin/env python3
"""Writes COUNT small camera-like JPEGs with EXIF data into FOLDER.

Each file is the base JPEG (a small picture made by ImageMagick) with an APP1
"Exif" segment after the SOI marker: IFD0 (make, model, resolution, software,
DateTime), the Exif IFD (exposure, f-number, ISO, DateTimeOriginal,
DateTimeDigitized, a 2 KiB maker note) and IFD1 with the base picture as its
thumbnail, as cameras write it. Dates and names follow from the file's
number, so every run writes the same bytes. Files go 100 to a sub-folder.

usage: make_jpegs.py BASE_JPEG FOLDER COUNT
"""
import os
import struct
import sys

ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 2, 3, 4, 5, 7
SIZES = {ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}


def ascii_value(text):
    data = text.encode() + b"\0"
    return (ASCII, len(data), data)


def short_value(v):
    return (SHORT, 1, struct.pack("<H", v))


def long_value(v):
    return (LONG, 1, struct.pack("<I", v))


def rational_value(n, d):
    return (RATIONAL, 1, struct.pack("<II", n, d))


def ifd(fields, start, next_ifd):
    """One little-endian IFD at offset `start` with its values after it."""
    fields = sorted(fields.items())
    cursor = start + 2 + 12 * len(fields) + 4
    head, tail = struct.pack("<H", len(fields)), b""
    for tag, (typ, count, data) in fields:
        head += struct.pack("<HHI", tag, typ, count)
        if len(data) <= 4:
            head += data.ljust(4, b"\0")
        else:
            head += struct.pack("<I", cursor + len(tail))
            tail += data + (b"\0" if len(data) % 2 else b"")
    return head + struct.pack("<I", next_ifd) + tail


def ifd_size(fields):
    return len(ifd(fields, 0, 0))


def exif_block(date, thumbnail, number):
    ifd0 = {
        0x010F: ascii_value("Fernwood"),
        0x0110: ascii_value("FW-%d" % (number % 7)),
        0x0112: short_value(1),
        0x011A: rational_value(72, 1),
        0x011B: rational_value(72, 1),
        0x0128: short_value(2),
        0x0131: ascii_value("Firmware 1.%d" % (number % 3)),
        0x0132: ascii_value(date),
        0x8769: long_value(0),
    }
    exif = {
        0x829A: rational_value(1, 125),
        0x829D: rational_value(28, 10),
        0x8827: short_value(100 + number % 1600),
        0x9000: (UNDEFINED, 4, b"0232"),
        0x9003: ascii_value(date),
        0x9004: ascii_value(date),
        0x927C: (UNDEFINED, 2048, bytes((number + i) % 251 for i in range(2048))),
    }
    ifd1 = {0x0103: short_value(6), 0x0201: long_value(0), 0x0202: long_value(len(thumbnail))}
    ifd0_at = 8
    exif_at = ifd0_at + ifd_size(ifd0)
    ifd1_at = exif_at + ifd_size(exif)
    thumb_at = ifd1_at + ifd_size(ifd1)
    ifd0[0x8769] = long_value(exif_at)
    ifd1[0x0201] = long_value(thumb_at)
    return (b"II*\0" + struct.pack("<I", ifd0_at) + ifd(ifd0, ifd0_at, ifd1_at) + ifd(exif, exif_at, 0)
            + ifd(ifd1, ifd1_at, 0) + thumbnail)


def main():
    base_path, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    base = open(base_path, "rb").read()
    assert base[:2] == b"\xff\xd8", "the base picture must be a JPEG"
    for n in range(count):
        date = "%04d:%02d:%02d %02d:%02d:%02d" % (2000 + n % 25, 1 + n % 12, 1 + n % 28, n % 24, n % 60, n * 7 % 60)
        payload = b"Exif\0\0" + exif_block(date, base, n)
        app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
        sub = os.path.join(folder, "%03d" % (n // 100))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "IMG_%05d.jpg" % n), "wb") as f:
            f.write(base[:2] + app1 + base[2:])


if __name__ == "__main__":
    main()
