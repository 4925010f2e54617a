#!/usr/bin/env python3
"""Writes the user font data/KORVAND.FNF from the glyph designs below.

    tools/make_font.py [OUTPUT]        (default: data/KORVAND.FNF beside this directory)

Each glyph is one line: the character, a blank, then its outline in the region language of
PRINT and MARK, in code page 437. The glyph cell runs from x 0 (left) to 1 (right) and from
y 0 (baseline) to 1 (cap height). A design here is a list of groups, each a list of items:

    P(points)   a polygon, inside       H(points)   a polygon, a hole in its group
    E(...)      an ellipse, inside      X(...)      outside an ellipse (the counter of a ring)

Every polygon edge is written with the horizontal-crossing markers (left-pointing when the
region lies to its left, right-pointing when to its right), so that each closed outline votes
by itself; the markers follow from the outline's orientation. Strokes are drawn for a glyph box
about 1.5 times as high as it is wide (TEXT ... SIZE w, 1.4 * w, the cell being 1.08 glyphs
wide): stems 0.2 wide, bars 0.2 / 1.5 high. Look at the result with
`korvand_pictures DIR font_sheet font_cylinder`.
"""

import math
import pathlib
import sys

A = 1.5        # height / width of the glyph box the strokes are drawn for
SW = 0.2       # stem width, x units
BH = SW / A    # bar height, y units: as thick as a stem on the surface
L, R = 0.1, 0.9  # side bearings of the capitals
S, B = SW, BH

# --- outlines --------------------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

def slant(x0, y0, x1, y1, w=SW):
    """A stroke along the centre line with horizontal ends; w thick on the surface."""
    dx, dy = x1 - x0, (y1 - y0) * A
    hw = w * math.hypot(dx, dy) / abs(dy) / 2
    return [(x0 - hw, y0), (x0 + hw, y0), (x1 + hw, y1), (x1 - hw, y1)]

def flat(x0, y0, x1, y1, w=SW):
    """A stroke with vertical ends, for shallow diagonals."""
    dx, dy = x1 - x0, (y1 - y0) * A
    hh = w * math.hypot(dx, dy) / abs(dx) / 2 / A
    return [(x0, y0 - hh), (x0, y0 + hh), (x1, y1 + hh), (x1, y1 - hh)]

def wedge(cx, cy, rx, ry, a_from, a_to, k=1.5):
    """A pie slice from angle a_from counter-clockwise to a_to (degrees), reaching past the
    ellipse (k * 90-degree chords stay outside it)."""
    while a_to <= a_from:
        a_to += 360
    n = max(1, math.ceil((a_to - a_from) / 90))
    points = [(cx, cy)]
    for i in range(n + 1):
        a = math.radians(a_from + (a_to - a_from) * i / n)
        points.append((cx + k * rx * math.cos(a), cy + k * ry * math.sin(a)))
    return points

def P(points): return ('poly', points, False)
def H(points): return ('poly', points, True)
def E(cx, cy, rx, ry=None): return ('ellipse', cx, cy, rx, rx / A if ry is None else ry, True)
def X(cx, cy, rx, ry=None): return ('ellipse', cx, cy, rx, rx / A if ry is None else ry, False)

def ring(cx, cy, rx, ry, t=SW, tb=BH):
    return [E(cx, cy, rx, ry), X(cx, cy, rx - t, ry - tb)]

def half(cx, cy, rx, ry, side, t=SW, tb=BH):
    """Half a ring: side 'r', 'l', 't' or 'b' is kept, a triangle hides the rest."""
    cut = {'r': [(cx, cy - 2 * ry), (cx, cy + 2 * ry), (cx - 2 * rx, cy)],
           'l': [(cx, cy - 2 * ry), (cx, cy + 2 * ry), (cx + 2 * rx, cy)],
           't': [(cx - 2 * rx, cy), (cx + 2 * rx, cy), (cx, cy - 2 * ry)],
           'b': [(cx - 2 * rx, cy), (cx + 2 * rx, cy), (cx, cy + 2 * ry)]}[side]
    return ring(cx, cy, rx, ry, t, tb) + [H(cut)]

def arc(cx, cy, rx, ry, a0, a1, t=SW, tb=BH):
    """The ring from angle a0 counter-clockwise to a1, cut off radially."""
    return ring(cx, cy, rx, ry, t, tb) + [H(wedge(cx, cy, rx, ry, a1, a0))]

def dot(cx, cy, r=0.12):
    return [E(cx, cy, r, r / A)]

def stem(x0, y0=0, y1=1): return [P(rect(x0, y0, x0 + S, y1))]
def bar(x0, x1, y0): return [P(rect(x0, y0, x1, y0 + B))]
def one(poly): return [P(poly)]

def bowl(y0, y1, right, x0=L + S):
    """A stem's bowl: a ring centred on the stem's right edge; its left half lies left of the
    glyph cell, and a hole hides what would show left of the stem."""
    return ring(x0, (y0 + y1) / 2, right - x0, (y1 - y0) / 2) + [H(rect(-0.1, -0.1, L, 1.1))]

# --- the glyphs ------------------------------------------------------------------------------

G = {}
# Capitals -------------------------------------------------------------------------------
G['A'] = [one(slant(0.2, 0, 0.5, 1)), one(slant(0.8, 0, 0.5, 1)), bar(0.25, 0.75, 0.26)]
G['B'] = [stem(L), bowl(0.5 - B/2, 1, 0.84), bowl(0, 0.5 + B/2, 0.9)]
G['C'] = [arc(0.52, 0.5, 0.42, 0.5, 45, 315)]
G['D'] = [stem(L), bowl(0, 1, 0.9)]
G['E'] = [stem(L), bar(L, 0.88, 1 - B), bar(L, 0.78, 0.5 - B/2), bar(L, 0.9, 0)]
G['F'] = [stem(L), bar(L, 0.88, 1 - B), bar(L, 0.78, 0.5 - B/2)]
G['G'] = [arc(0.52, 0.5, 0.42, 0.5, 45, 360), bar(0.55, 0.94, 0.5 - B), stem(0.74, 0.15, 0.5)]
G['H'] = [stem(L), stem(R - S), bar(L, R, 0.5 - B/2)]
G['I'] = [stem(0.5 - S/2), bar(0.25, 0.75, 1 - B), bar(0.25, 0.75, 0)]
G['J'] = [stem(0.68, 0.36, 1), arc(0.48, 0.38, 0.4, 0.38, 160, 360), bar(0.36, 0.88, 1 - B)]
G['K'] = [stem(L), one(slant(0.32, 0.38, 0.82, 1)), one(slant(0.42, 0.52, 0.84, 0))]
G['L'] = [stem(L), bar(L, 0.88, 0)]
G['M'] = [stem(0.08), stem(0.92 - S), one(slant(0.18, 1, 0.5, 0.3)), one(slant(0.82, 1, 0.5, 0.3))]
G['N'] = [stem(L), stem(R - S), one(slant(0.2, 1, 0.8, 0))]
G['O'] = [ring(0.5, 0.5, 0.43, 0.5)]
G['P'] = [stem(L), bowl(0.4, 1, 0.88)]
G['Q'] = [ring(0.5, 0.52, 0.43, 0.48), one(slant(0.56, 0.3, 0.86, 0, 0.22))]
G['R'] = [stem(L), bowl(0.45, 1, 0.86), one(slant(0.5, 0.48, 0.82, 0))]
US = (1 - (0.5 - B/2)) / 2
G['S'] = [arc(0.5, 1 - US, 0.38, US, 25, 270), arc(0.5, US, 0.4, US, 205, 450)]
G['T'] = [stem(0.5 - S/2), bar(0.08, 0.92, 1 - B)]
G['U'] = [stem(L, 0.4), stem(R - S, 0.4), half(0.5, 0.42, 0.4, 0.42, 'b')]
G['V'] = [one(slant(0.18, 1, 0.5, 0)), one(slant(0.82, 1, 0.5, 0))]
G['W'] = [one(slant(0.1, 1, 0.28, 0, 0.17)), one(slant(0.5, 0.75, 0.28, 0, 0.17)),
          one(slant(0.5, 0.75, 0.72, 0, 0.17)), one(slant(0.9, 1, 0.72, 0, 0.17))]
G['X'] = [one(slant(0.2, 1, 0.8, 0)), one(slant(0.8, 1, 0.2, 0))]
G['Y'] = [one(slant(0.18, 1, 0.5, 0.45)), one(slant(0.82, 1, 0.5, 0.45)), stem(0.5 - S/2, 0, 0.48)]
G['Z'] = [bar(0.12, 0.88, 1 - B), bar(0.1, 0.9, 0), one(slant(0.78, 1 - B, 0.22, B))]
# Digits ---------------------------------------------------------------------------------
G['0'] = [ring(0.5, 0.5, 0.37, 0.5)]
G['1'] = [stem(0.5 - S/2 + 0.04), one(flat(0.24, 0.74, 0.52, 0.95)), bar(0.24, 0.84, 0)]
G['2'] = [arc(0.5, 0.7, 0.37, 0.3, -40, 165), one(slant(0.73, 0.57, 0.2, 0.06)), bar(0.12, 0.88, 0)]
G['3'] = [arc(0.5, 0.77, 0.32, 0.23, -90, 155), arc(0.5, 0.29, 0.38, 0.29, -155, 90)]
G['4'] = [stem(0.6), one(slant(0.68, 1, 0.14, 0.28)), bar(0.1, 0.9, 0.22)]
G['5'] = [bar(0.22, 0.86, 1 - B), stem(0.22, 0.52, 1), arc(0.5, 0.33, 0.39, 0.33, -150, 125)]
G['6'] = [ring(0.5, 0.32, 0.38, 0.32), arc(0.7, 0.4, 0.58, 0.6, 90, 180)]
G['7'] = [bar(0.12, 0.88, 1 - B), one(slant(0.78, 1 - B, 0.38, 0))]
G['8'] = [ring(0.5, 0.77, 0.32, 0.23), ring(0.5, 0.29, 0.38, 0.29)]
G['9'] = [ring(0.5, 0.68, 0.38, 0.32), arc(0.3, 0.6, 0.58, 0.6, 270, 360)]
# Signs ----------------------------------------------------------------------------------
G['!'] = [one([(0.4, 1), (0.6, 1), (0.56, 0.3), (0.44, 0.3)]), dot(0.5, 0.08)]
G['"'] = [one(rect(0.22, 0.65, 0.38, 1)), one(rect(0.62, 0.65, 0.78, 1))]
G['#'] = [one(slant(0.38, 0.05, 0.46, 0.95, 0.14)), one(slant(0.62, 0.05, 0.7, 0.95, 0.14)),
          [P(rect(0.12, 0.3, 0.88, 0.3 + 0.1))], [P(rect(0.12, 0.6, 0.88, 0.6 + 0.1))]]
G['$'] = [arc(0.5, 0.66, 0.34, 0.2 + B/2, 25, 270), arc(0.5, 0.34, 0.36, 0.2 + B/2, 205, 450),
          stem(0.44, 0, 1)]
G['%'] = [ring(0.27, 0.78, 0.18, 0.22, 0.1, 0.07), ring(0.73, 0.22, 0.18, 0.22, 0.1, 0.07),
          one(slant(0.2, 0, 0.8, 1, 0.12))]
G['&'] = [ring(0.42, 0.76, 0.24, 0.24, 0.16, 0.11), arc(0.45, 0.3, 0.35, 0.3, 100, 390),
          one(slant(0.3, 0.6, 0.88, 0))]
G["'"] = [one(rect(0.42, 0.65, 0.58, 1))]
G['('] = [ring(1, 0.5, 0.68, 0.62, 0.17, 0.09)]
G[')'] = [ring(0, 0.5, 0.68, 0.62, 0.17, 0.09)]
G['*'] = [one(rect(0.44, 0.4, 0.56, 0.95)), one(flat(0.2, 0.5, 0.8, 0.85, 0.12)), one(flat(0.2, 0.85, 0.8, 0.5, 0.12))]
G['+'] = [one(rect(0.42, 0.2, 0.58, 0.8)), one(rect(0.12, 0.5 - 0.055, 0.88, 0.5 + 0.055))]
G[','] = [dot(0.52, 0.12), one([(0.55, 0.12), (0.64, 0.1), (0.4, 0), (0.3, 0)])]
G['-'] = [one(rect(0.15, 0.5 - B/2, 0.85, 0.5 + B/2))]
G['.'] = [dot(0.5, 0.08)]
G['/'] = [one(slant(0.15, 0, 0.85, 1, 0.15))]
G[':'] = [dot(0.5, 0.08), dot(0.5, 0.6)]
G[';'] = [dot(0.52, 0.6), dot(0.52, 0.12), one([(0.55, 0.12), (0.64, 0.1), (0.4, 0), (0.3, 0)])]
G['<'] = [one([(0.12, 0.5), (0.88, 0.1), (0.88, 0.26), (0.38, 0.5), (0.88, 0.74), (0.88, 0.9)])]
G['='] = [one(rect(0.14, 0.26, 0.86, 0.26 + B)), one(rect(0.14, 0.6, 0.86, 0.6 + B))]
G['>'] = [one([(0.88, 0.5), (0.12, 0.1), (0.12, 0.26), (0.62, 0.5), (0.12, 0.74), (0.12, 0.9)])]
G['?'] = [arc(0.5, 0.7, 0.37, 0.3, -80, 170), one(rect(0.42, 0.3, 0.58, 0.48)), dot(0.5, 0.08)]
G['@'] = [arc(0.5, 0.5, 0.46, 0.5, 10, 320, 0.12, 0.08), ring(0.5, 0.48, 0.2, 0.24, 0.13, 0.09),
          one(rect(0.63, 0.2, 0.75, 0.72))]
G['['] = [stem(0.3), bar(0.3, 0.72, 1 - B), bar(0.3, 0.72, 0)]
G['\\'] = [one(slant(0.85, 0, 0.15, 1, 0.15))]
G[']'] = [stem(0.7 - S), bar(0.28, 0.7, 1 - B), bar(0.28, 0.7, 0)]
G['^'] = [one([(0.5, 1), (0.9, 0.55), (0.72, 0.55), (0.5, 0.8), (0.28, 0.55), (0.1, 0.55)])]
G['_'] = [one(rect(0.02, 0, 0.98, 0.12))]

# --- the region text -------------------------------------------------------------------------

EDGE_LEFT, EDGE_RIGHT = b'\x11', b'\x10'  # the region lies on the left / on the right
ELLIPSE_IN, ELLIPSE_OUT = b'\xae', b'\xaf'
SQUARE, CAP = b'\xfe', b'\xef'  # joins the items of a group / joins groups
MAX_LINE = 255  # the font loader takes no more of a line

NOTE = b"""
Glyph cell: x from 0 (left) to 1 (right), y from 0 (baseline) to 1 (cap height), y growing
with the text's second variable. Written by tools/make_font.py, where the glyphs are designed;
the font ends at the blank line above.
"""

def number(v):
    v = round(v + 0.0, 2)
    if v == 0:
        return '0'
    text = ('%.2f' % abs(v)).rstrip('0').rstrip('.')
    return ('-' if v < 0 else '') + text

def pair(x, y):
    return (number(x) + ',' + number(y)).encode()

def signed_area(points):
    n = len(points)
    return sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n)) / 2

def polygon_text(points, hole, sep):
    vertices = []
    for p in ((round(x, 2), round(y, 2)) for x, y in points):
        if not vertices or vertices[-1] != p:
            vertices.append(p)
    if len(vertices) > 1 and vertices[0] == vertices[-1]:
        vertices.pop()
    if signed_area(vertices) < 0:
        vertices.reverse()
    # A horizontal edge crosses no horizontal line: when there is one, it closes the outline
    # and is left out.
    n = len(vertices)
    flat_edges = [i for i in range(n) if vertices[i][1] == vertices[(i + 1) % n][1]]
    if flat_edges:
        start = (flat_edges[0] + 1) % n
        path = vertices[start:] + vertices[:start]
    else:
        path = vertices + [vertices[0]]
    out = [pair(*path[0])]
    for a, b in zip(path, path[1:]):
        # Counter-clockwise, an edge going up is a right boundary: the region on its left.
        region_left = b[1] >= a[1]
        if hole:
            region_left = not region_left
        out.append(EDGE_LEFT if region_left else EDGE_RIGHT)
        out.append(pair(*b))
    return sep.join(out)

def item_text(item, sep):
    if item[0] == 'poly':
        return polygon_text(item[1], item[2], sep)
    _, cx, cy, rx, ry, inside = item
    marker = ELLIPSE_IN if inside else ELLIPSE_OUT
    return pair(cx, cy) + sep + marker + sep + (number(rx) + ',' + number(ry)).encode()

def glyph_line(character, groups):
    """The line, as spacious as the length limit lets it be."""
    for sep, join in ((b' ', b' '), (b'', b' '), (b'', b'')):
        body = (join + CAP + join).join(
            (join + SQUARE + join).join(item_text(item, sep) for item in group)
            for group in groups)
        # A quote would open a string running to the end of the line: this one closes at once,
        # and its token stands for the character.
        line = (b'" 0"' if character == '"' else character.encode() + b' ') + body
        if len(line) <= MAX_LINE:
            assert line[2:3].isdigit() or character == '"', character
            return line
    raise ValueError('glyph %s: %d characters' % (character, len(line)))

def main():
    here = pathlib.Path(__file__).resolve().parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / 'data' / 'KORVAND.FNF'
    lines = [glyph_line(chr(code), G[chr(code)]) + b'\n' for code in range(33, 96)]
    output.write_bytes(b''.join(lines) + NOTE)

if __name__ == '__main__':
    main()
