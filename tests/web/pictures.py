"""PNG pictures as flat RGB bytes, read by the program tests' own decoder (8-bit paletted or RGB,
as the program writes them), so that what the browser shows is compared with an independent
reading."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
from compare_window import read_png  # noqa: E402


def read_png_rgb(path):
    width, height, pixel = read_png(path)
    out = bytearray()
    for y in range(height):
        for x in range(width):
            out += bytes(pixel(x, y))
    return width, height, bytes(out)
