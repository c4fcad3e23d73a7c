#!/usr/bin/env python3
"""Writes the editor's embedded images into resources/images/ and their list, images.txt, in the
order the image group embeds them.

Every picture is our own: simple vector icons drawn with rounded strokes on one 24 x 24 grid (wider
grids for the logos and the complexity track), one colour each. The table below gives each image its
file, its glyph, its grid and its colour. The three PNG pictures are drawn pixel by pixel and written
with zlib, so nothing beyond the standard library is needed.

Run from anywhere: python3 tools/images/make_images.py. The output is deterministic; commit it.
With --check nothing is written: the exit code says whether the committed files are what the table
makes (a test runs this).
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "resources", "images")

OFF = "#8F99A6"
ON = "#FDF9BC"
WHITE = "#FFFFFF"
# Colours that the panels replace in the single-colour icons they recolour.
SLATE = "#313646"
INK = "#010101"
INK_COMB = "#070808"
MIST = "#B6C1CF"

STROKE = 2.0
WORDMARK_STROKE = 1.75
LABEL_STROKE = 1.1


def num(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


# ---------------------------------------------------------------------------------------------
# Shape helpers: each returns SVG elements whose colour attributes are filled in later.
# "{S}" marks a stroked shape, "{F}" a filled one.


def path(d, kind="{S}"):
    return '<path d="%s" %s/>' % (d, kind)


def fpath(d):
    return '<path d="%s" {F}/>' % d


def circle(cx, cy, r):
    return '<circle cx="%s" cy="%s" r="%s" {S}/>' % (num(cx), num(cy), num(r))


def dot(cx, cy, r):
    return '<circle cx="%s" cy="%s" r="%s" {F}/>' % (num(cx), num(cy), num(r))


def rect(x, y, w, h, r):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" {S}/>' % (num(x), num(y), num(w), num(h), num(r))


def frect(x, y, w, h, r):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" {F}/>' % (num(x), num(y), num(w), num(h), num(r))


def polyline(points, closed=False, kind="{S}"):
    d = "M" + " L".join("%s %s" % (num(x), num(y)) for x, y in points)
    return path(d + (" Z" if closed else ""), kind)


# ---------------------------------------------------------------------------------------------
# A small stroke font (capitals, digits) for the wordmarks and the labels: strokes on a grid four
# units wide and six high.

FONT = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.67, 4), (3.33, 4)]],
    "B": [[(0, 3), (0, 0), (2.8, 0), (3.7, 0.9), (3.7, 2.1), (2.8, 3), (0, 3), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.5), (2.5, 3.5)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "J": [[(4, 0), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.4, 2.5), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.5), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]],
    "Q": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)], [(2.6, 4.6), (4, 6)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "Z": [[(0, 0), (4, 0), (0, 6), (4, 6)]],
    "0": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "3": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.5, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0, 0), (0, 3), (3, 3), (4, 4), (4, 5), (3, 6), (0, 6)]],
    "6": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3)]],
    "9": [[(4, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5)]],
}


def text_width(text, sx, gap):
    return len(text) * 4 * sx + (len(text) - 1) * gap


def text(text_, x, y, sx, sy, gap, kind):
    """Stroked capitals with their top left at (x, y); sx, sy scale the font's grid. kind picks the
    stroke: "{W}" for wordmarks, "{T}" for the thinner labels."""
    out = []
    for ch in text_:
        if ch != " ":
            for stroke in FONT[ch]:
                out.append(polyline([(x + px * sx, y + py * sy) for px, py in stroke], kind=kind))
        x += 4 * sx + gap
    return out


# ---------------------------------------------------------------------------------------------
# Glyphs on the 24 x 24 grid. Closed outlines with rounded corners start in the middle of a straight
# edge: closing a path exactly where a corner arc ends leaves a blot at the join.


def gear():
    teeth, r_out, r_in = 8, 9.5, 7.0
    pts = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        for da, r in ((-0.22, r_in), (-0.13, r_out), (0.13, r_out), (0.22, r_in)):
            pts.append((12 + r * math.cos(a + da), 12 + r * math.sin(a + da)))
    return [polyline(pts, closed=True), circle(12, 12, 3)]


def padlock(closed):
    shackle = "M8 11 V8 A4 4 0 0 1 16 8 V11" if closed else "M8 11 V7 A4 4 0 0 1 16 7 V8"
    return [rect(5, 11, 14, 10, 2), path(shackle), path("M12 15 V17")]


def trash():
    return [path("M4 7 H20"), path("M9 7 V5 A1 1 0 0 1 10 4 H14 A1 1 0 0 1 15 5 V7"),
            path("M6 7 L7 19 A2 2 0 0 0 9 21 H15 A2 2 0 0 0 17 19 L18 7"), path("M10 11 V17"), path("M14 11 V17")]


def die():
    pips = [(8.5, 8.5), (15.5, 8.5), (12, 12), (8.5, 15.5), (15.5, 15.5)]
    return [rect(3.5, 3.5, 17, 17, 3.5)] + [dot(x, y, 1.5) for x, y in pips]


def play():
    return [polyline([(8, 5), (19, 12), (8, 19)], closed=True)]


def stop():
    return [rect(6, 6, 12, 12, 2)]


def snowflake():
    out = []
    for i in range(6):
        a = math.pi / 2 + i * math.pi / 3
        ux, uy = math.cos(a), -math.sin(a)
        out.append(polyline([(12, 12), (12 + 9.5 * ux, 12 + 9.5 * uy)]))
        # Two twigs on each arm, leaning outwards.
        bx, by = 12 + 5.5 * ux, 12 + 5.5 * uy
        for s in (-1, 1):
            b = a + s * math.radians(50)
            out.append(polyline([(bx, by), (bx + 3.4 * math.cos(b), by - 3.4 * math.sin(b))]))
    return out


def sine():
    return [path("M2 12 C5 3 9 3 12 12 C15 21 19 21 22 12")]


def square_wave():
    return [path("M2 17 H7 V7 H12 V17 H17 V7 H22")]


def lowpass():
    return [path("M2 9 H10 C13 9 14 5 16 6.5 C18 8 18.5 14 21 19"), path("M2 21 H22")]


def highpass():
    return [path("M22 9 H14 C11 9 10 5 8 6.5 C6 8 5.5 14 3 19"), path("M2 21 H22")]


def bandpass():
    return [path("M3 19 C7 19 8.5 6 12 6 C15.5 6 17 19 21 19"), path("M2 21 H22")]


def infinity():
    return [path("M12 12 C14 9 16 8 18 8 A4 4 0 0 1 18 16 C16 16 14 15 12 12 "
                 "C10 9 8 8 6 8 A4 4 0 0 0 6 16 C8 16 10 15 12 12 Z")]


def chevron(direction):
    pts = {"left": [(15, 5), (8, 12), (15, 19)], "right": [(9, 5), (16, 12), (9, 19)],
           "down": [(6, 9), (12, 15), (18, 9)]}[direction]
    return [polyline(pts)]


def arrow(direction):
    if direction == "left":
        return [path("M20 12 H4"), polyline([(10, 6), (4, 12), (10, 18)])]
    return [path("M4 12 H20"), polyline([(14, 6), (20, 12), (14, 18)])]


def pingpong():
    return [path("M4 12 H20"), polyline([(8, 8), (4, 12), (8, 16)]), polyline([(16, 8), (20, 12), (16, 16)])]


def power():
    return [path("M12 3 V11"), path("M7 6.3 A8 8 0 1 0 17 6.3")]


def cross():
    return [path("M6 6 L18 18"), path("M18 6 L6 18")]


def envelope():
    return [rect(3, 5.5, 18, 13, 2), polyline([(3.5, 7), (12, 13.5), (20.5, 7)])]


def star():
    pts = []
    for i in range(10):
        r = 9.5 if i % 2 == 0 else 4.2
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((12 + r * math.cos(a), 12.8 + r * math.sin(a)))
    return [polyline(pts, closed=True)]


def feather():
    return [path("M20 4 C12 4 7 9 7 17 C15 17 20 12 20 4 Z"), path("M4 20 L15 9")]


def toggle(on):
    knob = dot(17, 12, 3) if on else circle(7, 12, 2.5)
    return [rect(2, 7, 20, 10, 5), knob]


def bubbles():
    return [path("M9 4 H14 A2 2 0 0 1 16 6 V11 A2 2 0 0 1 14 13 H9 L6 16 V13 H4 A2 2 0 0 1 2 11 V6 A2 2 0 0 1 4 4 Z"),
            path("M19 9 H20 A2 2 0 0 1 22 11 V16 A2 2 0 0 1 20 18 V20.5 L17 18 H13 A2 2 0 0 1 11 16")]


def info():
    return [circle(12, 12, 9), path("M12 11 V17"), dot(12, 7.6, 1.3)]


def lightning():
    return [polyline([(13, 2.5), (5, 13.5), (12, 13.5), (11, 21.5), (19, 10.5), (12, 10.5)], closed=True)]


def clear_list():
    return [path("M3 6 H15"), path("M3 11 H15"), path("M3 16 H10"), path("M15 14 L21 20"), path("M21 14 L15 20")]


def dots():
    return [dot(5, 12, 2), dot(12, 12, 2), dot(19, 12, 2)]


def midi():
    pins = [(12 + 5 * math.cos(math.radians(a)), 12 - 5 * math.sin(math.radians(a))) for a in (180, 135, 90, 45, 0)]
    return [circle(12, 12, 9.5), path("M10 21.5 V19 H14 V21.5")] + [dot(x, y, 1.2) for x, y in pins]


def speaker(muted):
    body = [polyline([(3, 9), (7, 9), (12, 5), (12, 19), (7, 15), (3, 15)], closed=True)]
    if muted:
        return body + [path("M16 9 L21 15"), path("M21 9 L16 15")]
    return body + [path("M15.5 9 A4 4 0 0 1 15.5 15"), path("M18 6.5 A7.5 7.5 0 0 1 18 17.5")]


def triangle(direction):
    if direction == "left":
        return [polyline([(16, 5), (16, 19), (7, 12)], closed=True)]
    return [polyline([(8, 5), (8, 19), (17, 12)], closed=True)]


def document():
    return [path("M10 3 H14 L19 8 V20 A1 1 0 0 1 18 21 H6 A1 1 0 0 1 5 20 V4 A1 1 0 0 1 6 3 Z"),
            path("M14 3 V8 H19"), path("M8.5 13 H15.5"), path("M8.5 17 H13")]


def shuffle():
    return [path("M3 7 H7 C12 7 12 17 17 17 H21"), path("M3 17 H7 C12 17 12 7 17 7 H21"),
            polyline([(18, 4), (21, 7), (18, 10)]), polyline([(18, 14), (21, 17), (18, 20)])]


def reset():
    return [path("M17.7 6.3 A8 8 0 1 0 20 12"), polyline([(17.7, 2.3), (17.7, 6.3), (13.7, 6.3)])]


def undo():
    return [polyline([(9, 13), (4, 8), (9, 3)]), path("M4 8 H14.5 A5.5 5.5 0 0 1 14.5 19 H11")]


def redo():
    return [polyline([(15, 13), (20, 8), (15, 3)]), path("M20 8 H9.5 A5.5 5.5 0 0 0 9.5 19 H13")]


def floppy():
    return [path("M10 3 H16 L21 8 V19 A2 2 0 0 1 19 21 H5 A2 2 0 0 1 3 19 V5 A2 2 0 0 1 5 3 Z"),
            path("M7 3 V8 H15 V3"), path("M7 21 V14 H17 V21")]


def lifebuoy():
    out = [circle(12, 12, 9), circle(12, 12, 4)]
    for a in (45, 135, 225, 315):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        out.append(polyline([(12 + 4 * c, 12 + 4 * s), (12 + 9 * c, 12 + 9 * s)]))
    return out


def globe():
    return [circle(12, 12, 9), path("M12 3 C8 7 8 17 12 21"), path("M12 3 C16 7 16 17 12 21"),
            path("M3.5 9 H20.5"), path("M3.5 15 H20.5")]


def droplet():
    return [path("M12 3 C12 3 5 10.5 5 15 A7 7 0 0 0 19 15 C19 10.5 12 3 12 3 Z"), path("M9 15 A3 3 0 0 0 12 18")]


def video():
    return [rect(2, 5, 20, 14, 4), fpath("M10 9 V15 L15 12 Z")]


def warning():
    return [polyline([(12, 3), (22, 20), (2, 20)], closed=True), path("M12 9 V14"), dot(12, 17, 1.2)]


def pencil():
    return [polyline([(4, 20), (5, 15), (16, 4), (20, 8), (9, 19)], closed=True), path("M13.5 6.5 L17.5 10.5")]


def pencil_line():
    return [polyline([(4, 18), (4.8, 14), (14, 4.8), (17.2, 8), (8, 17.2)], closed=True), path("M12 20 H20")]


def pin():
    return [path("M9 3 H15"), polyline([(10, 3), (10, 9), (6.5, 13), (17.5, 13), (14, 9), (14, 3)]), path("M12 13 V21")]


def plus_circle():
    return [circle(12, 12, 9), path("M12 8 V16"), path("M8 12 H16")]


def none_circle():
    return [circle(12, 12, 9), path("M5.6 18.4 L18.4 5.6")]


def comb():
    return [path("M3 5 H21")] + [path("M%s 5 V19" % num(x)) for x in (4.5, 9, 13.5, 18)]


def crush():
    return [path("M3 20 H7 V16 H11 V12 H15 V8 H19 V4 H21")]


def density():
    return [path("M3 %s C6 %s 9 %s 12 %s C15 %s 18 %s 21 %s" % ((num(y),) + tuple(num(y + d) for d in (-3, -3, 0, 3, 3, 0))))
            for y in (7, 12, 17)]


def drive():
    return [path("M2 12 C3 8 4 6 6 6 H9 C10 6 11 8 12 12 C13 16 14 18 15 18 H18 C20 18 21 16 22 12")]


def lofi():
    out = [path("M3 12 H21")]
    for i in range(6):
        x = 4.5 + i * 3
        y = 12 - 7 * math.sin(2 * math.pi * (i + 0.5) / 6)
        out.append(polyline([(x, 12), (x, y)]))
        out.append(dot(x, y, 1.3))
    return out


def expand():
    return [path("M14 4 H20 V10"), path("M20 4 L13 11"), path("M10 20 H4 V14"), path("M4 20 L11 13")]


def binary():
    return [path("M4 7 L6 5 V19"), rect(9.5, 5, 5, 14, 2.5), path("M17 7 L19 5 V19")]


def flow():
    return [path("M3 8 H15 A3 3 0 1 0 12 5"), path("M3 12 H19 A3 3 0 1 1 16 15"), path("M3 16 H10")]


def gated():
    return [path("M2 18 H4 V6 H8 V18 H11 V11 H14 V18 H17 V6 H21 V18 H22")]


def snake():
    return [path("M3 19 H9 V13 H15 V7 H19"), dot(19.5, 7, 2.2)]


def pointer_down():
    return [polyline([(7, 9), (17, 9), (12, 15)], closed=True)]


def seedling():
    return [path("M12 21 V11"), path("M12 14 C12 9 8.5 7 4 7 C4 11.5 7.5 14 12 14 Z"),
            path("M12 11 C12 6 15.5 4 20 4 C20 8.5 16.5 11 12 11 Z")]


def fragments():
    return [frect(3, 3, 5, 5, 1), frect(3, 9.5, 5, 5, 1), frect(3, 16, 5, 5, 1), frect(9.5, 3, 5, 5, 1),
            frect(9.5, 16, 5, 5, 1), frect(10.5, 10.5, 3.5, 3.5, 0.8), frect(16.5, 5, 3, 3, 0.7),
            frect(16, 12, 2.5, 2.5, 0.6), frect(19.5, 17, 2, 2, 0.5), frect(20, 9.5, 1.6, 1.6, 0.4)]


def mark():
    """The product's mark: five sequencer steps that form a V."""
    tops = (6.5, 10, 14, 10, 6.5)
    return [rect(2, 2, 20, 20, 5)] + [path("M%s 18 V%s" % (num(6.5 + i * 2.75), num(t))) for i, t in enumerate(tops)]


def maker_mark():
    return [circle(12, 11.5, 8), path("M14.5 15 L20 20.5"), path("M8.5 11.5 A3.5 3.5 0 0 1 15.5 11.5")]


def wordmark(symbol, word):
    """A 24-high mark with a word beside it, on a grid as wide as both need."""
    sx, sy, gap = 1.75, 2.0, 3.0
    x0 = 32
    return symbol() + text(word, x0, 6, sx, sy, gap, "{W}"), x0 + text_width(word, sx, gap) + 2


def labelled(label):
    """A labelled square: for images that no panel shows."""
    sx, sy, gap = 0.85, 1.0, 1.4
    w = text_width(label, sx, gap)
    return [rect(2.5, 2.5, 19, 19, 3.5)] + text(label, 12 - w / 2, 9, sx, sy, gap, "{T}")


def complexity_track():
    """A wide track of steps that grow from left to right."""
    out = []
    n = 40
    for i in range(n):
        h = 3 + 11 * i / (n - 1)
        out.append(frect(1.25 + i * 5, 15 - h, 2.5, h, 1.0))
    return out


# ---------------------------------------------------------------------------------------------
# The table, in the group's order: file name, glyph (a list of elements, or (elements, width) for a
# wider grid), colour. Aspect: 24 x 24 unless the glyph gives its own width or height.

TABLE = [
    ("Quenlark_Logo_8f99a6_.svg", lambda: wordmark(maker_mark, "QUENLARK"), OFF),
    ("Quenlark_Logo_White.svg", lambda: wordmark(maker_mark, "QUENLARK"), WHITE),
    ("Distortion 1 - Off.svg", lambda: soft_clip(), OFF),
    ("Distortion 1 - On.svg", lambda: soft_clip(), ON),
    ("Distortion 2 - Off.svg", lambda: hard_clip(), OFF),
    ("Distortion 2 - On.svg", lambda: hard_clip(), ON),
    ("DrawShapePin.svg", pin, SLATE),
    ("DriveCrush.svg", lambda: labelled("DC"), OFF),
    ("EffectAdd.svg", plus_circle, SLATE),
    ("VT2-Comb_9cffdd.svg", comb, INK_COMB),
    ("VT2-Crush_ffd9b1.svg", crush, INK),
    ("VT2-Density_9ccdff.svg", density, INK),
    ("VT2-Drive_ffb1b1.svg", drive, INK),
    ("VT2Ring_e0b7ff.svg", lambda: labelled("RNG"), OFF),
    ("LoFi.svg", lofi, INK),
    ("EffectComb.svg", lambda: labelled("COMB"), OFF),
    ("EffectNone.svg", none_circle, SLATE),
    ("EffectRing.svg", lambda: labelled("RING"), OFF),
    ("BPOFF.svg", bandpass, OFF),
    ("BPON.svg", bandpass, ON),
    ("HPOFF.svg", highpass, OFF),
    ("HPON.svg", highpass, ON),
    ("LPOFF.svg", lowpass, OFF),
    ("LPON.svg", lowpass, ON),
    ("Flow_Pulse_wave.svg", lambda: labelled("PLS"), ON),
    ("Flow_Pulse_waveOff.svg", lambda: labelled("PLS"), OFF),
    ("Flow_Sine_Wave.svg", lambda: labelled("SIN"), ON),
    ("Flow_Sine_WaveOff.svg", lambda: labelled("SIN"), OFF),
    ("Freeze.svg", snowflake, SLATE),
    ("Tolvane_complexity_slider_background_off.svg", lambda: (complexity_track(), 200, 16), OFF),
    ("Tolvane_complexity_slider_background_on.svg", lambda: (complexity_track(), 200, 16), ON),
    ("disintegrate.svg", fragments, OFF),
    ("disintegrate_on.svg", fragments, ON),
    ("grow.svg", seedling, OFF),
    ("grow_on.svg", seedling, ON),
    ("LeftArrow_OFF.svg", lambda: chevron("left"), OFF),
    ("LeftArrow_ON.svg", lambda: chevron("left"), ON),
    ("PresetNameDice.svg", die, SLATE),
    ("RightArrow_OFF.svg", lambda: chevron("right"), OFF),
    ("RightArrow_ON.svg", lambda: chevron("right"), ON),
    ("SINEOFF.svg", sine, OFF),
    ("SINEON.svg", sine, ON),
    ("SQUAREOFF.svg", square_wave, OFF),
    ("SQUAREON.svg", square_wave, ON),
    ("SequencerExpand.svg", expand, SLATE),
    ("SequencerModeBinary.svg", binary, SLATE),
    ("SequencerModeDraw.svg", pencil, SLATE),
    ("SequencerModeFlow.svg", flow, SLATE),
    ("SequencerModeGated.svg", gated, SLATE),
    ("SequencerModeMenu.svg", lambda: chevron("down"), SLATE),
    ("SequencerModeSnake.svg", snake, SLATE),
    ("arrow_down_off.svg", lambda: labelled("DN"), OFF),
    ("arrow_down_on.svg", lambda: chevron("down"), ON),
    ("backdef.svg", lambda: arrow("left"), OFF),
    ("backon.svg", lambda: arrow("left"), ON),
    ("bypassclicked.svg", power, ON),
    ("bypassdef.svg", power, OFF),
    ("check.svg", lambda: labelled("OK"), OFF),
    ("close.svg", cross, OFF),
    ("closeDown.svg", cross, ON),
    ("close_off.svg", lambda: labelled("CL"), OFF),
    ("close_on.svg", lambda: labelled("CL"), ON),
    ("densityonoffoff.svg", power, OFF),
    ("densityonoffon.svg", lambda: labelled("DEN"), ON),
    ("densityrandomizeon.svg", lambda: labelled("RND"), ON),
    ("dicedef.svg", die, OFF),
    ("diceon.svg", die, ON),
    ("dice_off.svg", die, OFF),
    ("dice_on.svg", lambda: labelled("DIC"), ON),
    ("TOLVANE2UI002_2.png", None, None),
    ("draft.png", None, None),
    ("test.png", None, None),
    ("edit_off.svg", pencil_line, OFF),
    ("edit_on.svg", pencil_line, ON),
    ("emailoff.svg", envelope, OFF),
    ("emailon.svg", envelope, ON),
    ("fav_on.svg", lambda: labelled("FAV"), ON),
    ("favoritedefault51422188F99A6.svg", star, OFF),
    ("favoriteon5142218FF7D84.svg", star, ON),
    ("feather7187556FDF8B8.svg", feather, OFF),
    ("filteronoffon.svg", power, ON),
    ("veltrace_logo.svg", lambda: wordmark(mark, "VELTRACE 2"), OFF),
    ("flowSwitchOFF.svg", lambda: toggle(False), OFF),
    ("flowSwitchON.svg", lambda: toggle(True), ON),
    ("forumoff.svg", bubbles, OFF),
    ("forumon.svg", bubbles, ON),
    ("forwarddef.svg", lambda: arrow("right"), OFF),
    ("forwardon.svg", lambda: arrow("right"), ON),
    ("geardef.svg", gear, OFF),
    ("gearon.svg", gear, ON),
    ("infinity_off.svg", infinity, OFF),
    ("infinity_on.svg", infinity, ON),
    ("infodef.svg", info, OFF),
    ("infoon.svg", info, ON),
    ("instantclicked.svg", lightning, ON),
    ("instantdef.svg", lightning, OFF),
    ("library_clear_off.svg", clear_list, OFF),
    ("library_clear_on.svg", clear_list, ON),
    ("lockdef.svg", lambda: padlock(False), OFF),
    ("lockon.svg", lambda: padlock(True), ON),
    ("lockwhite.svg", lambda: labelled("LCK"), WHITE),
    ("logo.svg", lambda: wordmark(mark, "VELTRACE"), OFF),
    ("logo_notext.svg", mark, OFF),
    ("menudotsdefault23037048F99A6.svg", dots, OFF),
    ("menu_on.svg", dots, ON),
    ("midiclicked.svg", midi, ON),
    ("mididefault.svg", midi, OFF),
    ("mute_off.svg", lambda: speaker(False), OFF),
    ("mute_on.svg", lambda: speaker(True), ON),
    ("nounback15486778F99A61.svg", lambda: labelled("NB1"), OFF),
    ("nounback15486778F99A6.svg", lambda: labelled("NB"), OFF),
    ("nounback1548677FFFFFF1.svg", lambda: triangle("right"), WHITE),
    ("nounback1548677FFFFFF.svg", lambda: triangle("left"), WHITE),
    ("nounmenudotson2303704FFFFFF.svg", lambda: labelled("MNU"), WHITE),
    ("nounstop4286312BE07D.svg", stop, ON),
    ("pdfoff.svg", document, OFF),
    ("pdfon.svg", document, ON),
    ("pingpongdef.svg", pingpong, OFF),
    ("pingpongon.svg", pingpong, ON),
    ("playSYNC4286312BE07D.svg", play, OFF),
    ("pointer_down.svg", pointer_down, OFF),
    ("pointer_left_on.svg", lambda: labelled("PL"), ON),
    ("pointer_right_on.svg", lambda: labelled("PR"), ON),
    ("redodef.svg", redo, MIST),
    ("redo_on.svg", lambda: labelled("RDO"), ON),
    ("remixdef.svg", shuffle, OFF),
    ("remixon.svg", shuffle, ON),
    ("resetclicked.svg", lambda: labelled("RST"), ON),
    ("resetdef.svg", reset, OFF),
    ("reset_on.svg", reset, ON),
    ("reset_sequence_on.svg", lambda: labelled("RSQ"), ON),
    ("save default.svg", floppy, OFF),
    ("saveclicked.svg", lambda: labelled("SAV"), ON),
    ("save_on.svg", floppy, ON),
    ("smooth.svg", lambda: labelled("SMO"), OFF),
    ("support__off.svg", lifebuoy, OFF),
    ("support_on.svg", lifebuoy, ON),
    ("trash_off.svg", trash, OFF),
    ("trash_on.svg", trash, ON),
    ("undodefault.svg", undo, MIST),
    ("undo_on.svg", lambda: labelled("UDO"), ON),
    ("warning.svg", warning, OFF),
    ("weboff.svg", globe, OFF),
    ("webon.svg", globe, ON),
    ("wet.svg", droplet, OFF),
    ("youtube__on.svg", video, ON),
    ("youtubeoff.svg", video, OFF),
]


def soft_clip():
    return [path("M3 21 H21"), path("M3 21 V3"), path("M5 18 C9 18 9.5 6 19 6")]


def hard_clip():
    return [path("M3 21 H21"), path("M3 21 V3"), polyline([(5, 18), (10, 7), (19, 7)])]


def svg_document(elements, width, height, colour):
    def stroke(width):
        return ('fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"'
                % (colour, num(width)))

    attributes = {"{S}": stroke(STROKE), "{W}": stroke(WORDMARK_STROKE), "{T}": stroke(LABEL_STROKE),
                  "{F}": 'fill="%s"' % colour}

    def fill_in(element):
        for mark, value in attributes.items():
            element = element.replace(mark, value)
        return element

    body = "\n".join("  " + fill_in(e) for e in elements)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n'
            % (num(width), num(height), num(width), num(height), body))


# ---------------------------------------------------------------------------------------------
# PNG pictures.


def png_bytes(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def hex_rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def ui_sketch(x, y):
    """A small sketch of the editor: header, sequencer steps, control strip."""
    bg, panel, accent, off = (0x2B, 0x2E, 0x3A), (0x47, 0x47, 0x57), hex_rgb(ON), hex_rgb(OFF)
    if y < 6:
        return (*(off if 26 <= x < 38 and 2 <= y < 4 else panel), 255)
    if 9 <= y < 29 and 3 <= x < 61:
        step = (x - 3) // 4
        height = 4 + (step * 7) % 16
        if (x - 3) % 4 < 3 and y >= 29 - height:
            return (*(accent if step % 4 == 0 else off), 255)
        return (*bg, 255)
    if 32 <= y < 37 and 3 <= x < 61:
        return (*(panel if (x - 3) % 15 < 13 else bg), 255)
    return (*bg, 255)


def draft(x, y):
    return (*(hex_rgb(OFF) if (x + y) % 6 < 2 else (0x2B, 0x2E, 0x3A)), 255)


def test_card(x, y):
    bars = [hex_rgb(WHITE), hex_rgb(ON), (0x9C, 0xCD, 0xFF), (0x9C, 0xFF, 0xDD), (0xFF, 0xB1, 0xB1),
            (0xFF, 0xD9, 0xB1), (0xE0, 0xB7, 0xFF), hex_rgb(OFF)]
    if y < 24:
        return (*bars[x // 4], 255)
    level = x * 255 // 31
    return (level, level, level, 255)


PNGS = {
    "TOLVANE2UI002_2.png": (64, 40, ui_sketch),
    "draft.png": (32, 32, draft),
    "test.png": (32, 32, test_card),
}


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    names = []
    for file_name, glyph, colour in TABLE:
        names.append(file_name)
        target = os.path.join(OUT, file_name)
        if file_name.endswith(".png"):
            width, height, pixel = PNGS[file_name]
            data = png_bytes(width, height, pixel)
        else:
            drawn = glyph()
            width, height = 24, 24
            if isinstance(drawn, tuple):
                if len(drawn) == 2:
                    drawn, width = drawn
                else:
                    drawn, width, height = drawn
            data = svg_document(drawn, width, height, colour).encode("ascii")
        if check:
            with open(target, "rb") as existing:
                if existing.read() != data:
                    sys.exit("%s differs from what the generator makes" % file_name)
            continue
        with open(target + ".tmp", "wb") as out:
            out.write(data)
        os.replace(target + ".tmp", target)

    listed = "".join(n + "\n" for n in names)
    if check:
        with open(os.path.join(OUT, "images.txt"), encoding="ascii") as existing:
            if existing.read() != listed:
                sys.exit("images.txt differs from the generator's table")
        return

    stale = set(os.listdir(OUT)) - set(names) - {"images.txt"}
    for name in sorted(stale):
        os.remove(os.path.join(OUT, name))

    with open(os.path.join(OUT, "images.txt.tmp"), "w", encoding="ascii") as out:
        out.write(listed)
    os.replace(os.path.join(OUT, "images.txt.tmp"), os.path.join(OUT, "images.txt"))


if __name__ == "__main__":
    main()
