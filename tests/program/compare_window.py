#!/usr/bin/env python3
"""Compares a screenshot of the window (X window dump) with a headless snapshot (PNG).

The window shows the 640 x 400 (or 320 x 200) picture scaled into the largest centred 4:3
rectangle; each logical pixel is sampled at the centre of its scaled position. Regions given
with --exclude (x0,y0,x1,y1 in logical pixels, inclusive) are skipped, e.g. the clock.

Exit status 0 when every sampled pixel matches, 1 when some differ, 2 on unreadable input.
Only the standard library is used.
"""

import argparse
import struct
import sys
import zlib


def read_png(path):
    """Width, height and a function (x, y) -> (r, g, b) for 8-bit paletted or RGB PNGs."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, palette = 8, b"", []
    width = height = depth = colour = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 3) or interlace != 0:
                raise ValueError(f"{path}: only 8-bit paletted or RGB PNGs are read")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = 1 if colour == 3 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
        rows.append(line)
        previous = line

    def pixel(x, y):
        if colour == 3:
            return palette[rows[y][x]]
        return tuple(rows[y][3 * x:3 * x + 3])

    return width, height, pixel


def read_xwd(path):
    """Width, height and (x, y) -> (r, g, b) for a true-colour ZPixmap window dump."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_per_rgb, _entries, ncolours) = header[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"{path}: only true-colour ZPixmap dumps are read")
    pixels = header_size + 12 * ncolours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        top = mask >> shift
        return ((value & mask) >> shift) * 255 // top

    def pixel(x, y):
        at = pixels + y * bytes_per_line + x * step
        value = int.from_bytes(data[at:at + step], order)
        return channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)

    return width, height, pixel


def letterbox(width, height):
    """The largest 4:3 rectangle centred in the window, as the window machine draws it."""
    w, h = width, height
    if width * 3 > height * 4:
        w = height * 4 // 3
    else:
        h = width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def write_png(path, width, height, pixel):
    """Saves the window as an RGB PNG, to look at when the comparison fails."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw))))
        f.write(chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("window", help="X window dump of the window")
    parser.add_argument("snapshot", help="PNG snapshot of the same screen")
    parser.add_argument("--exclude", action="append", default=[], metavar="X0,Y0,X1,Y1")
    parser.add_argument("--save-window", metavar="PNG", help="also save the window as PNG")
    args = parser.parse_args()
    try:
        win_w, win_h, win = read_xwd(args.window)
        pic_w, pic_h, pic = read_png(args.snapshot)
        excluded = [tuple(int(v) for v in e.split(",")) for e in args.exclude]
    except (OSError, ValueError, struct.error, zlib.error) as e:
        print(f"compare_window: {e}", file=sys.stderr)
        return 2
    if args.save_window:
        write_png(args.save_window, win_w, win_h, win)
    left, top, w, h = letterbox(win_w, win_h)
    differences, compared = [], 0
    for y in range(pic_h):
        wy = top + int((y + 0.5) * h / pic_h)
        for x in range(pic_w):
            if any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in excluded):
                continue
            wx = left + int((x + 0.5) * w / pic_w)
            compared += 1
            expected, seen = pic(x, y), win(wx, wy)
            if expected != seen:
                differences.append((x, y, expected, seen))
    if differences:
        print(f"compare_window: {len(differences)} of {compared} pixels differ", file=sys.stderr)
        for x, y, expected, seen in differences[:10]:
            print(f"  ({x},{y}): snapshot {expected}, window {seen}", file=sys.stderr)
        return 1
    print(f"compare_window: {compared} pixels match")
    return 0


if __name__ == "__main__":
    sys.exit(main())
