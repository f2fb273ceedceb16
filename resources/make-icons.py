#!/usr/bin/python3
"""Draws the 32x32 tool-bar, menu and panel pictures under resources/Icons.

Every picture the sources name as ":/Icons/<name>" and that is not one of the
hand-made files is drawn here with matplotlib and written as PNG bytes under
the exact referenced file name; names ending in .ico hold PNG bytes as well,
which Qt recognises by their content. The output is the same on every run.

Run from anywhere:  python3 resources/make-icons.py
It scans the checkout for references and stops with an error when one names a
picture that is neither present nor drawn here. New pictures must also be
listed in resources/mainwindow.qrc.
"""
import math
import os
import re
import sys

import matplotlib

matplotlib.use("Agg")
from matplotlib.backends.backend_agg import FigureCanvasAgg  # noqa: E402
from matplotlib.figure import Figure  # noqa: E402
from matplotlib.patches import Circle, Ellipse, Polygon  # noqa: E402
import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(HERE, "Icons")

SIZE = 32
PT = 72.0 / SIZE  # points per pixel at the output resolution

INK = "#2f3e4e"
BLUE = "#2e86de"
LBLUE = "#a9d0f5"
GREEN = "#27ae60"
RED = "#e0463a"
ORANGE = "#f39c12"
YELLOW = "#f4c430"
GRAY = "#8d99a6"
LGRAY = "#dde3e8"
WHITE = "#ffffff"
BROWN = "#a0703c"


class Pic:
    """One picture in pixel coordinates: x to the right, y downwards."""

    def __init__(self, width=1.0, height=1.0, scale=1):
        # Drawing units stay 32 to the inch; a larger picture is wider or
        # taller in units and finer in pixels.
        self.dpi = SIZE * scale
        self.fig = Figure(figsize=(width, height), dpi=self.dpi)
        FigureCanvasAgg(self.fig)
        self.ax = self.fig.add_axes([0, 0, 1, 1])
        self.ax.set_xlim(0, SIZE * width)
        self.ax.set_ylim(SIZE, 0)
        self.ax.set_axis_off()
        self.z = 0

    def _z(self):
        self.z += 1
        return self.z

    def line(self, pts, color=INK, w=2.0, dash=None, alpha=1.0):
        xs, ys = zip(*pts)
        style = (0, dash) if dash else "-"
        self.ax.plot(xs, ys, color=color, lw=w * PT, linestyle=style, alpha=alpha,
                     solid_capstyle="round", solid_joinstyle="round",
                     dash_capstyle="butt", zorder=self._z())

    def poly(self, pts, fill=None, edge=INK, w=1.5, alpha=1.0):
        self.ax.add_patch(Polygon(pts, closed=True, facecolor=fill or "none",
                                  edgecolor=edge or "none", lw=(w * PT if edge else 0),
                                  joinstyle="round", alpha=alpha, zorder=self._z()))

    def rect(self, x, y, w, h, fill=None, edge=INK, lw=1.5, alpha=1.0):
        self.poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], fill, edge, lw, alpha)

    def circle(self, cx, cy, r, fill=None, edge=INK, w=1.5, alpha=1.0):
        self.ax.add_patch(Circle((cx, cy), r, facecolor=fill or "none",
                                 edgecolor=edge or "none", lw=(w * PT if edge else 0),
                                 alpha=alpha, zorder=self._z()))

    def ellipse(self, cx, cy, w, h, fill=None, edge=INK, lw=1.5, alpha=1.0):
        self.ax.add_patch(Ellipse((cx, cy), w, h, facecolor=fill or "none",
                                  edgecolor=edge or "none", lw=(lw * PT if edge else 0),
                                  alpha=alpha, zorder=self._z()))

    def head(self, tip, direction, color=INK, size=6.0):
        dx, dy = direction
        n = math.hypot(dx, dy) or 1.0
        dx, dy = dx / n, dy / n
        bx, by = tip[0] - dx * size, tip[1] - dy * size
        px, py = -dy * size * 0.55, dx * size * 0.55
        self.poly([tip, (bx + px, by + py), (bx - px, by - py)], color, color, 0.5)

    def arrow(self, p0, p1, color=INK, w=2.5, size=6.0):
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        n = math.hypot(dx, dy)
        end = (p1[0] - dx / n * size * 0.7, p1[1] - dy / n * size * 0.7)
        self.line([p0, end], color, w)
        self.head(p1, (dx, dy), color, size)

    def arc(self, cx, cy, r, a0, a1, color=INK, w=2.5, size=6.0, heads=1, ry=None):
        """Arc from angle a0 to a1 (degrees, counter-clockwise as seen)."""
        ry = r if ry is None else ry
        t = np.radians(np.linspace(a0, a1, 60))
        pts = list(zip(cx + r * np.cos(t), cy - ry * np.sin(t)))
        if heads:
            # Trim the end so the head's tip lands on the arc's end.
            tip, prev = pts[-1], pts[-4]
            self.line(pts[:-6] if len(pts) > 10 else pts, color, w)
            self.head(tip, (tip[0] - prev[0], tip[1] - prev[1]), color, size)
        else:
            self.line(pts, color, w)

    def text(self, x, y, s, px=12, color=INK, weight="bold"):
        self.ax.text(x, y, s, fontsize=px * PT, ha="center", va="center_baseline",
                     color=color, fontweight=weight, family="DejaVu Sans", zorder=self._z())

    def image(self, data, x, y, w, h, cmap="jet"):
        self.ax.imshow(data, cmap=cmap, extent=(x, x + w, y + h, y), interpolation="bilinear",
                       aspect="auto", zorder=self._z())
        self.ax.set_xlim(0, SIZE)
        self.ax.set_ylim(SIZE, 0)

    def save(self, path):
        self.fig.savefig(path, format="png", dpi=self.dpi, transparent=True, metadata={"Software": None})


# Shared motifs -------------------------------------------------------------

def plus_badge(d, cx=24.5, cy=24.5, r=7.0, color=GREEN):
    d.circle(cx, cy, r, color, WHITE, 1.2)
    d.line([(cx - r * 0.55, cy), (cx + r * 0.55, cy)], WHITE, 2.2)
    d.line([(cx, cy - r * 0.55), (cx, cy + r * 0.55)], WHITE, 2.2)


def page(d, x, y, w, h, fold=6.0, fill=WHITE):
    d.poly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], fill, INK, 1.5)
    d.poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], LGRAY, INK, 1.2)


def folder(d, open_=False):
    d.poly([(3, 8), (11, 8), (14, 11), (28, 11), (28, 26), (3, 26)], ORANGE, INK, 1.5)
    if open_:
        d.poly([(7, 15), (31, 15), (27, 26), (3, 26)], YELLOW, INK, 1.5)
    else:
        d.poly([(3, 14), (28, 14), (28, 26), (3, 26)], YELLOW, INK, 1.5)


def magnifier(d, cx=13, cy=13, r=8.5, lens=LBLUE):
    a = math.radians(-45)
    x0, y0 = cx + r * math.cos(a), cy - r * math.sin(a)
    d.line([(x0 + 1, y0 + 1), (x0 + 9, y0 + 9)], INK, 4.5)
    d.circle(cx, cy, r, lens, INK, 2.2, alpha=1.0)


def window(d, x=3, y=4, w=26, h=24, bar=5):
    d.rect(x, y, w, h, WHITE, INK, 1.5)
    d.rect(x, y, w, bar, BLUE, INK, 1.5)


def eye(d, cx=16, cy=16, w=26, h=16):
    t = np.linspace(0, math.pi, 40)
    top = [(cx - w / 2 + w * k / math.pi, cy - h / 2 * math.sin(k)) for k in t]
    bottom = [(cx + w / 2 - w * k / math.pi, cy + h / 2 * math.sin(k)) for k in t]
    d.poly(top + bottom, WHITE, INK, 1.8)
    d.circle(cx, cy, h * 0.36, BLUE, None)
    d.circle(cx, cy, h * 0.16, INK, None)
    d.circle(cx - 1.5, cy - 1.5, 1.2, WHITE, None)


def camera(d, digit=None):
    d.poly([(10, 9), (13, 5), (20, 5), (23, 9)], GRAY, INK, 1.5)
    d.rect(3, 9, 26, 18, GRAY, INK, 1.5)
    d.rect(5, 11, 4, 2.5, YELLOW, None)
    d.circle(16, 18, 7.2, INK, None)
    d.circle(16, 18, 5.8, LBLUE if digit else BLUE, WHITE, 1.0)
    if digit:
        d.text(16, 18.3, str(digit), 10, INK)
    else:
        d.circle(14.5, 16.5, 1.6, WHITE, None)


def cube_faces(x=6, y=12, s=15, o=8):
    """Front, top and right faces of a block as corner lists."""
    front = [(x, y), (x + s, y), (x + s, y + s), (x, y + s)]
    top = [(x, y), (x + o, y - o), (x + s + o, y - o), (x + s, y)]
    right = [(x + s, y), (x + s + o, y - o), (x + s + o, y + s - o), (x + s, y + s)]
    return front, top, right


def cube(d, x=6, y=12, s=15, o=8, fills=(BLUE, LBLUE, "#1f6fb8"), edge=INK, w=1.5, grid=0):
    for face, fill in zip(cube_faces(x, y, s, o), fills):
        d.poly(face, fill, edge, w)
        if grid:
            face_grid(d, face, grid)


def face_grid(d, face, n, color=INK, w=0.9):
    p0, p1, _, p3 = [np.array(p, dtype=float) for p in face]
    u, v = p1 - p0, p3 - p0
    for i in range(1, n):
        a = p0 + u * i / n
        d.line([tuple(a), tuple(a + v)], color, w)
        b = p0 + v * i / n
        d.line([tuple(b), tuple(b + u)], color, w)


def grid(d, x, y, w, h, n, m, color=INK, lw=1.0, fill=None):
    if fill:
        d.rect(x, y, w, h, fill, None)
    for i in range(n + 1):
        d.line([(x + w * i / n, y), (x + w * i / n, y + h)], color, lw)
    for j in range(m + 1):
        d.line([(x, y + h * j / m), (x + w, y + h * j / m)], color, lw)


def table(d, header=BLUE):
    d.rect(3, 5, 26, 22, WHITE, INK, 1.5)
    d.rect(3, 5, 26, 6, header, INK, 1.5)
    for yy in (16.5, 22):
        d.line([(3, yy), (29, yy)], INK, 1.0)
    for xx in (11.7, 20.3):
        d.line([(xx, 5), (xx, 27)], INK, 1.0)


def axes(d):
    d.line([(5, 4), (5, 27), (29, 27)], INK, 1.8)


def pencil(d, x0=12, y0=27, x1=28, y1=11, body=ORANGE):
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy * 3.0, ux * 3.0
    tipx, tipy = x0 + ux * 5, y0 + uy * 5
    d.poly([(tipx + px, tipy + py), (x1 + px, y1 + py), (x1 - px, y1 - py), (tipx - px, tipy - py)], body, INK, 1.2)
    d.poly([(x0, y0), (tipx + px, tipy + py), (tipx - px, tipy - py)], "#f5d7a1", INK, 1.2)
    d.circle(x0 + ux * 1.2, y0 + uy * 1.2, 1.0, INK, None)


def stadium(d, cx, cy, length, width, angle, color=GRAY, w=3.0):
    r = width / 2.0
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)
    h = length / 2.0 - r
    c1 = (cx + ux * h, cy + uy * h)
    c2 = (cx - ux * h, cy - uy * h)
    pts = []
    for c, start in ((c1, -90), (c2, 90)):
        for k in np.linspace(start, start + 180, 20):
            t = math.radians(k) + a
            pts.append((c[0] + r * math.cos(t), c[1] - r * math.sin(t)))
    pts.append(pts[0])
    d.line(pts, color, w)


def curve_pts(f, x0, x1, n=50):
    xs = np.linspace(x0, x1, n)
    return [(x, f(x)) for x in xs]


# The pictures --------------------------------------------------------------

DRAW = {}


def icon(*names):
    def wrap(fn):
        for n in names:
            DRAW[n] = fn
        return fn
    return wrap


@icon("save.png")
def _save(d):
    d.poly([(4, 4), (24, 4), (28, 8), (28, 28), (4, 28)], BLUE, INK, 1.5)
    d.rect(9, 4, 13, 8, LGRAY, INK, 1.2)
    d.rect(17, 5.5, 3, 5, INK, None)
    d.rect(8, 17, 16, 11, WHITE, INK, 1.2)
    d.line([(11, 21), (21, 21)], GRAY, 1.0)
    d.line([(11, 24), (21, 24)], GRAY, 1.0)


@icon("Annotation.png")
def _annotation(d):
    d.poly([(6, 4), (22, 4), (27, 9), (27, 28), (6, 28)], WHITE, INK, 1.5)
    d.line([(10, 12), (22, 12)], GRAY, 1.2)
    d.line([(10, 17), (23, 17)], GRAY, 1.2)
    d.text(16, 23.5, "f(x)", 9, BLUE)


@icon("Browse.png")
def _browse(d):
    folder(d, open_=True)


@icon("dir.png")
def _dir(d):
    folder(d)


def _folder_arrow(p0, p1):
    def draw(d):
        folder(d)
        d.arrow(p0, p1, BLUE, 3.0, 7)
    return draw


icon("folder_back.png")(_folder_arrow((25, 20), (6, 20)))
icon("folder_forward.png")(_folder_arrow((6, 20), (25, 20)))
icon("folder_up.png")(_folder_arrow((15.5, 25), (15.5, 4)))


@icon("folder_new.png")
def _folder_new(d):
    folder(d)
    plus_badge(d, 23, 21, 7)


@icon("computer.png")
def _computer(d):
    d.rect(4, 5, 24, 16, GRAY, INK, 1.5)
    d.rect(6.5, 7.5, 19, 11, LBLUE, None)
    d.poly([(13, 21), (19, 21), (20, 25), (12, 25)], GRAY, INK, 1.2)
    d.rect(8, 25, 16, 3, LGRAY, INK, 1.2)


@icon("Delete.png")
def _delete(d):
    d.line([(8, 8), (24, 24)], RED, 5.0)
    d.line([(24, 8), (8, 24)], RED, 5.0)


@icon("Exit.png")
def _exit(d):
    d.rect(5, 4, 13, 24, BROWN, INK, 1.5)
    d.poly([(5, 4), (12, 7), (12, 30), (5, 28)], "#7a5229", INK, 1.2)
    d.circle(10, 17, 1.0, YELLOW, None)
    d.arrow((15, 16), (30, 16), RED, 3.0, 8)


def _tray(d):
    d.line([(5, 17), (5, 27), (27, 27), (27, 17)], INK, 2.5)


@icon("Export.png", "upload.png")
def _export(d):
    _tray(d)
    d.arrow((16, 23), (16, 3), GREEN, 3.5, 9)


@icon("exportanalyze.png")
def _export_analyze(d):
    table(d)
    d.arrow((16, 20), (30, 20), GREEN, 3.0, 7)


@icon("swapwindow.png")
def _swap_window(d):
    d.arrow((5, 11), (27, 11), BLUE, 3.0, 7)
    d.arrow((27, 21), (5, 21), GREEN, 3.0, 7)


@icon("Import.png")
def _import(d):
    _tray(d)
    d.arrow((16, 3), (16, 23), BLUE, 3.5, 9)


@icon("Face.ico")
def _face(d):
    f = [(4, 22), (18, 26), (28, 11), (14, 6)]
    d.poly(f, LBLUE, BLUE, 2.0)
    for p in f:
        d.circle(p[0], p[1], 2.0, BLUE, None)


@icon("Info.png")
def _info(d):
    d.circle(16, 16, 13, BLUE, INK, 1.2)
    d.circle(16, 9.5, 2.2, WHITE, None)
    d.line([(16, 14.5), (16, 24)], WHITE, 4.0)


@icon("New.png")
def _new(d):
    page(d, 5, 3, 19, 25)
    plus_badge(d)


def _streams(d):
    for k, c in enumerate((BLUE, GREEN, ORANGE)):
        y0 = 8 + 8 * k
        pts = curve_pts(lambda x, y0=y0: y0 + 3 * math.sin((x - 3) / 26 * 2 * math.pi), 3, 26)
        d.line(pts, c, 2.2)
        d.head((30, y0 + 3 * math.sin(27 / 26 * 2 * math.pi)), (1, 0.6), c, 6)


@icon("Streamlines.png")
def _streamlines(d):
    _streams(d)


@icon("Streamlines_new.png")
def _streamlines_new(d):
    _streams(d)
    plus_badge(d)


@icon("active.png")
def _active(d):
    d.circle(16, 16, 11, GREEN, INK, 1.5)
    d.line([(10.5, 16.5), (14.5, 21), (22, 11.5)], WHITE, 3.2)


def _bars(d):
    axes(d)
    for x, h, c in ((9, 9, BLUE), (15, 16, GREEN), (21, 12, ORANGE)):
        d.rect(x, 26 - h, 4.5, h, c, INK, 1.0)


@icon("analyze.png")
def _analyze(d):
    _bars(d)
    d.line(curve_pts(lambda x: 20 - 12 * math.sin((x - 6) / 22 * math.pi * 0.9), 6, 28), RED, 2.0)


@icon("analyzewindow.png")
def _analyzewindow(d):
    window(d)
    d.line([(7, 12), (7, 24), (26, 24)], INK, 1.2)
    d.line(curve_pts(lambda x: 18 - 5 * math.sin((x - 8) / 17 * 2 * math.pi), 8, 25), RED, 1.8)


@icon("angle.png")
def _angle(d):
    d.line([(28, 26), (5, 26), (22, 6)], INK, 2.5)
    d.arc(5, 26, 13, 0, 49.6, ORANGE, 2.2, 5, heads=0)
    d.text(22, 20, "\u03b1", 11, ORANGE)


@icon("camera.png")
def _camera(d):
    camera(d)


def _camera_n(n):
    return lambda d: camera(d, n)


for _n in range(1, 5):
    icon("camera%d.ico" % _n)(_camera_n(_n))


@icon("cellcenter.png")
def _cellcenter(d):
    grid(d, 4, 4, 24, 24, 3, 3, INK, 1.3, fill=WHITE)
    for i in range(3):
        for j in range(3):
            d.circle(8 + 8 * i, 8 + 8 * j, 2.1, RED, None)


@icon("nodes.png")
def _nodes(d):
    grid(d, 5, 5, 22, 22, 3, 3, GRAY, 1.2, fill=WHITE)
    for i in range(4):
        for j in range(4):
            d.circle(5 + 22 * i / 3, 5 + 22 * j / 3, 2.1, BLUE, None)


@icon("vertex.png")
def _vertex(d):
    for i in range(4):
        for j in range(4):
            d.circle(5 + 22 * i / 3, 5 + 22 * j / 3, 2.4, BLUE, INK, 0.6)


@icon("change.png")
def _change(d):
    d.arrow((4, 10), (28, 10), BLUE, 2.8, 7)
    d.arrow((28, 22), (4, 22), GREEN, 2.8, 7)


@icon("close.ico")
def _close(d):
    d.rect(4, 4, 24, 24, LGRAY, INK, 1.5)
    d.line([(10, 10), (22, 22)], RED, 3.5)
    d.line([(22, 10), (10, 22)], RED, 3.5)


def _corner_arrows(d, outward):
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        inner = (16 + sx * 4, 16 + sy * 4)
        outer = (16 + sx * 13, 16 + sy * 13)
        if outward:
            d.arrow(inner, outer, INK, 2.5, 7)
        else:
            d.arrow(outer, inner, INK, 2.5, 7)


@icon("expandwindow.ico")
def _expandwindow(d):
    _corner_arrows(d, True)


@icon("collapsewindow.ico")
def _collapsewindow(d):
    _corner_arrows(d, False)


@icon("color.png")
def _color(d):
    t = np.linspace(0, 2 * math.pi, 60, endpoint=False)
    pts = [(16 + 13 * math.cos(a), 16 + 11 * math.sin(a)) for a in t]
    d.poly(pts, "#f1dcb4", INK, 1.5)
    d.circle(21, 21, 3.2, WHITE, INK, 1.0)
    for (x, y, c) in ((9, 12, RED), (15, 8, YELLOW), (22, 10, GREEN), (9, 19, BLUE)):
        d.circle(x, y, 3.0, c, None)


@icon("font.png")
def _font(d):
    d.text(12, 17, "A", 24, INK)
    d.text(24, 21, "a", 15, BLUE)
    d.line([(3, 29), (29, 29)], INK, 1.5)


@icon("colormap.ico")
def _colormap(d):
    data = np.linspace(1, 0, 64).reshape(-1, 1)
    d.image(data, 8, 3, 9, 26)
    d.rect(8, 3, 9, 26, None, INK, 1.5)
    for yy in (3, 9.5, 16, 22.5, 29):
        d.line([(18, yy), (23, yy)], INK, 1.5)


@icon("compare.png")
def _compare(d):
    d.line([(8, 10), (8, 24), (17, 24)], INK, 1.5)
    d.line([(8, 15), (17, 15)], INK, 1.5)
    d.rect(3, 3, 10, 8, BLUE, INK, 1.2)
    d.rect(17, 11.5, 10, 7, LBLUE, INK, 1.2)
    d.rect(17, 20.5, 10, 7, LBLUE, INK, 1.2)
    d.arrow((15, 7), (27, 7), GREEN, 2.2, 6)


@icon("const.png")
def _const(d):
    axes(d)
    d.line([(5, 14), (28, 14)], BLUE, 3.0)
    d.text(18, 21.5, "c", 11, BLUE)


@icon("contour.png")
def _contour(d):
    d.rect(3, 3, 26, 26, "#2c5fb8", INK, 1.5)
    for (w, h, c) in ((22, 20, "#3fb0e0"), (16, 14, GREEN), (10, 9, YELLOW), (4.5, 4, RED)):
        d.ellipse(17, 15, w, h, c, None)


def _coordsurface(d):
    front, top, right = cube_faces(5, 13, 15, 9)
    for f in (front, top, right):
        d.poly(f, None, GRAY, 1.0)
    # The constant-index plane through the middle of the block.
    d.poly([(12.5, 13), (21.5, 4), (21.5, 19), (12.5, 28)], ORANGE, INK, 1.5, alpha=0.9)
    face_grid(d, [(12.5, 13), (21.5, 4), (21.5, 19), (12.5, 28)], 3, INK, 0.8)


@icon("coordinatesurface.png")
def _coordinatesurface(d):
    _coordsurface(d)


@icon("coordinatesurface_new.png")
def _coordinatesurface_new(d):
    _coordsurface(d)
    plus_badge(d)


@icon("copy.png")
def _copy(d):
    page(d, 3, 3, 16, 20)
    page(d, 12, 9, 16, 20, fill="#eaf3fc")


@icon("customtable.png")
def _customtable(d):
    table(d)
    pencil(d, 15, 30, 30, 15)


@icon("table.png")
def _table(d):
    table(d)


@icon("worktable.png")
def _worktable(d):
    table(d, GREEN)
    d.circle(24, 24, 7, ORANGE, INK, 1.2)
    d.text(24, 24.5, "\u03a3", 10, WHITE)


@icon("display.png")
def _display(d):
    page(d, 3, 3, 20, 25)
    eye(d, 20, 21, 18, 11)


@icon("edit.png")
def _edit(d):
    pencil(d, 5, 27, 27, 5)


@icon("expand.ico")
def _expand(d):
    for (x, y) in ((12, 2), (2, 12), (22, 12), (12, 22)):
        d.rect(x, y, 8, 8, LBLUE, INK, 1.2)
    d.rect(12, 12, 8, 8, ORANGE, INK, 1.5)


def _extreme(d):
    axes(d)
    f = lambda x: 22 - 14 * math.exp(-((x - 16) / 6.0) ** 2)  # noqa: E731
    d.line(curve_pts(f, 6, 29), BLUE, 2.2)
    d.circle(16, f(16), 3.0, RED, INK, 1.0)


@icon("extreme.png")
def _extreme_plain(d):
    _extreme(d)


@icon("extreme_new.png")
def _extreme_new(d):
    _extreme(d)
    plus_badge(d)


@icon("flux.png")
def _flux(d):
    d.poly([(12, 9), (20, 3), (20, 23), (12, 29)], LBLUE, INK, 1.5, alpha=0.85)
    for y in (9, 16, 23):
        d.arrow((2, y + 1), (30, y - 1), RED, 2.2, 6)


@icon("geometry.png")
def _geometry(d):
    cube(d, 5, 12, 15, 9, fills=("#a9b4bf", "#d3d9de", "#7f8b97"))


@icon("go.png")
def _go(d):
    d.poly([(8, 5), (27, 16), (8, 27)], GREEN, INK, 1.5)


def _holes(d, show):
    grid(d, 4, 4, 24, 24, 4, 4, INK, 1.0, fill=LBLUE)
    if show:
        for (i, j) in ((1, 1), (2, 1), (1, 2)):
            d.rect(4 + 6 * i, 4 + 6 * j, 6, 6, RED, INK, 1.0)


@icon("holes_show.png")
def _holes_show(d):
    _holes(d, True)


@icon("holes_hide.png")
def _holes_hide(d):
    _holes(d, False)


@icon("home.png")
def _home(d):
    d.poly([(6, 16), (6, 28), (26, 28), (26, 16)], YELLOW, INK, 1.5)
    d.poly([(2, 17), (16, 4), (30, 17)], RED, INK, 1.5)
    d.rect(13, 20, 6, 8, BROWN, INK, 1.2)


@icon("horizontal.ico")
def _horizontal(d):
    window(d)
    d.line([(3, 16.5), (29, 16.5)], INK, 2.0)


@icon("vertical.ico")
def _vertical(d):
    window(d)
    d.line([(16, 9), (16, 28)], INK, 2.0)


@icon("integral.png")
def _integral(d):
    d.text(14, 15, "\u222b", 28, INK, "normal")
    d.text(24.5, 24, "dx", 8, BLUE)


@icon("lightning.png")
def _lightning(d):
    d.poly([(19, 2), (7, 18), (15, 18), (11, 30), (25, 12), (17, 12), (22, 2)], YELLOW, INK, 1.5)


ZIG = [(3, 24), (11, 10), (19, 20), (29, 7)]


@icon("line.png")
def _line(d):
    d.line(ZIG, BLUE, 2.5)


@icon("linepoints.png")
def _linepoints(d):
    d.line(ZIG, BLUE, 2.0)
    for p in ZIG:
        d.circle(p[0], p[1], 2.6, RED, INK, 0.8)


@icon("link.ico")
def _link(d):
    stadium(d, 11.5, 20.5, 17, 8, 45, GRAY, 3.0)
    stadium(d, 20.5, 11.5, 17, 8, 45, INK, 3.0)


@icon("unlink.ico")
def _unlink(d):
    stadium(d, 9, 23, 14, 8, 45, GRAY, 3.0)
    stadium(d, 23, 9, 14, 8, 45, INK, 3.0)
    for (a, b) in (((14, 13), (11, 10)), ((19, 18), (22, 21)), ((16, 12), (16, 8)), ((16, 20), (16, 24))):
        d.line([a, b], RED, 1.5)


@icon("linked_item.png")
def _linked_item(d):
    d.rect(3, 4, 15, 12, LBLUE, INK, 1.5)
    d.rect(14, 16, 15, 12, LBLUE, INK, 1.5)
    stadium(d, 16, 16, 13, 6, 45, INK, 2.5)


@icon("mask.png")
def _mask(d):
    d.rect(3, 6, 26, 20, LBLUE, INK, 1.5)
    d.circle(11, 16, 5, BLUE, None)
    d.rect(16, 6, 13, 20, INK, INK, 1.5, alpha=0.75)
    for k in range(4):
        d.line([(17, 12 + 5 * k), (28, 7 + 5 * k)], GRAY, 1.0)


def _quarter_turn(d, ccw):
    if ccw:
        d.arc(16, 16, 11.5, -60, 210, BLUE, 2.8, 7)
    else:
        d.arc(16, 16, 11.5, 240, -30, BLUE, 2.8, 7)
    d.text(16, 16.5, "+90" if ccw else "\u221290", 8.5, INK)


@icon("plus_90.png")
def _plus90(d):
    _quarter_turn(d, True)


@icon("minus_90.png")
def _minus90(d):
    _quarter_turn(d, False)


@icon("mirror.png")
def _mirror(d):
    d.line([(16, 2), (16, 30)], INK, 1.5, dash=(3, 2))
    d.poly([(13, 6), (13, 26), (3, 26)], BLUE, INK, 1.5)
    d.poly([(19, 6), (19, 26), (29, 26)], LBLUE, INK, 1.5)


@icon("monitor.png")
def _monitor(d):
    d.rect(2, 4, 28, 19, GRAY, INK, 1.5)
    d.rect(4.5, 6.5, 23, 14, "#1d3a57", None)
    d.line([(7, 10), (13, 10)], GREEN, 1.5)
    d.line([(7, 14), (19, 14)], GREEN, 1.5)
    d.line([(7, 18), (11, 18)], GREEN, 1.5)
    d.poly([(13, 23), (19, 23), (21, 28), (11, 28)], GRAY, INK, 1.2)


@icon("multiblock.png")
def _multiblock(d):
    for (x, y, c) in ((3, 3, BLUE), (16, 3, GREEN), (3, 16, ORANGE), (16, 16, RED)):
        grid(d, x, y, 13, 13, 3, 3, INK, 0.8, fill=c)
        d.rect(x, y, 13, 13, None, INK, 1.5)


def _iso(d):
    t = np.linspace(0, 2 * math.pi, 80, endpoint=False)
    r = 11 + 2.2 * np.sin(3 * t) + 1.2 * np.cos(2 * t)
    pts = list(zip(15 + r * np.cos(t), 16 - 0.85 * r * np.sin(t)))
    d.poly(pts, GREEN, INK, 1.5)
    d.ellipse(11, 11, 7, 4, "#8fdcaa", None)


@icon("multiphase.png")
def _multiphase(d):
    _iso(d)


@icon("multiphase_new.png")
def _multiphase_new(d):
    _iso(d)
    plus_badge(d)


@icon("visible.png")
def _visible(d):
    eye(d)


@icon("novisible.ico")
def _novisible(d):
    eye(d)
    d.line([(5, 27), (27, 5)], RED, 3.0)


@icon("pin.png")
def _pin(d):
    d.line([(14, 18), (5, 28)], INK, 2.2)
    d.poly([(10, 14), (18, 22), (21, 19), (13, 11)], GRAY, INK, 1.2)
    d.poly([(14, 12), (20, 18), (27, 11), (21, 5)], RED, INK, 1.5)


@icon("plotter.png")
def _plotter(d):
    axes(d)
    f = lambda x: 16 + 9 * math.exp(-(x - 5) / 12.0) * math.sin((x - 5) / 3.0)  # noqa: E731
    d.line(curve_pts(f, 5, 29, 80), RED, 2.0)


@icon("preferences.png")
def _preferences(d):
    teeth, ro, ri = 8, 14.0, 10.5
    pts = []
    for k in range(teeth):
        base = 2 * math.pi * k / teeth
        for off, r in ((-0.26, ri), (-0.17, ro), (0.17, ro), (0.26, ri)):
            a = base + off
            pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    d.poly(pts, GRAY, INK, 1.5)
    d.circle(16, 16, 4.5, WHITE, INK, 1.5)


@icon("undo.png")
def _undo(d):
    d.arc(16, 18, 10, -40, 200, BLUE, 3.0, 8)


@icon("redo.png")
def _redo(d):
    d.arc(16, 18, 10, 220, -20, BLUE, 3.0, 8)


@icon("refresh.png")
def _refresh(d):
    d.arc(16, 16, 11, 100, 240, GREEN, 2.8, 7)
    d.arc(16, 16, 11, 280, 420, GREEN, 2.8, 7)


@icon("reset_view.png")
def _reset_view(d):
    cube(d, 9, 15, 13, 8)
    d.arc(11, 11, 8, 10, 200, GREEN, 2.5, 6)


@icon("pick.png")
def _pick(d):
    d.circle(16, 16, 9, None, INK, 1.6)
    for (p0, p1) in (((16, 2), (16, 11)), ((16, 21), (16, 30)), ((2, 16), (11, 16)), ((21, 16), (30, 16))):
        d.line([p0, p1], INK, 1.8)
    d.circle(16, 16, 2.5, RED, RED, 1.0)


@icon("rotate.png")
def _rotate(d):
    d.poly([(16, 8), (24, 16), (16, 24), (8, 16)], ORANGE, INK, 1.5)
    d.arc(16, 16, 13, -70, 230, BLUE, 2.6, 7)


# Cursors of the 3-D view: the hot spot of each is where the drawing points
# (the top-left corner, or the centre of the cross hairs).
def _cursor_arrow(d):
    d.poly([(1, 1), (1, 15), (5, 11), (9, 17), (11, 16), (7, 10), (13, 10)], WHITE, INK, 1.2)


@icon("inbox.png")
def _inbox(d):
    _cursor_arrow(d)
    d.rect(14, 14, 16, 14, None, INK, 1.5)
    d.rect(18, 18, 8, 6, BLUE, None, 0)


@icon("onbox.png")
def _onbox(d):
    _cursor_arrow(d)
    d.rect(14, 14, 16, 14, None, INK, 1.5)
    d.rect(24, 20, 8, 8, BLUE, None, 0)


@icon("rotatecursor.png")
def _rotatecursor(d):
    _cursor_arrow(d)
    d.arc(22, 22, 8, -60, 240, BLUE, 2.2, 5)


@icon("rotatescreencursor.png")
def _rotatescreencursor(d):
    _cursor_arrow(d)
    d.arc(22, 22, 8, 200, 520, ORANGE, 2.2, 5)
    d.circle(22, 22, 1.8, INK, None)


@icon("pointsearch.png")
def _pointsearch(d):
    d.circle(8, 7, 5, None, INK, 1.5)
    d.line([(4, 7), (12, 7)], INK, 1.0)
    d.line([(8, 3), (8, 11)], INK, 1.0)
    d.line([(12, 11), (20, 19)], INK, 2.5)


@icon("pointhover.png")
def _pointhover(d):
    d.circle(9, 9, 6, None, RED, 1.8)
    d.circle(9, 9, 2, RED, None)


@icon("multiple.png")
def _multiple(d):
    _cursor_arrow(d)
    for k in range(3):
        d.rect(14 + 4 * k, 14 + 4 * k, 10, 8, LBLUE, INK, 1.2)


@icon("video.png")
def _video(d):
    d.rect(3, 9, 18, 14, GRAY, INK, 1.5)
    d.poly([(21, 16), (29, 10), (29, 22)], GRAY, INK, 1.5)
    d.circle(8, 6, 3, None, INK, 1.2)
    d.circle(15, 6, 3, None, INK, 1.2)


@icon("scalar.png")
def _scalar(d):
    x, y = np.meshgrid(np.linspace(0, 1, 32), np.linspace(0, 1, 32))
    d.image(np.sin(3 * x) * np.cos(2 * y) + x, 3, 3, 26, 26)
    d.rect(3, 3, 26, 26, None, INK, 1.5)


@icon("scale.png")
def _scale(d):
    d.rect(4, 4, 24, 24, None, GRAY, 1.5)
    d.line([(4, 4), (28, 4), (28, 28)], GRAY, 1.5, dash=(2.5, 2))
    d.rect(4, 18, 10, 10, BLUE, INK, 1.5)
    d.arrow((12, 20), (27, 5), GREEN, 2.5, 7)


@icon("scatter.png")
def _scatter(d):
    axes(d)
    for (x, y, c) in ((9, 21, BLUE), (12, 16, BLUE), (15, 19, RED), (18, 12, GREEN),
                      (21, 14, BLUE), (24, 8, RED), (26, 11, GREEN), (13, 9, ORANGE)):
        d.circle(x, y, 2.0, c, None)


def _surface(d):
    def warp(u, v):
        x = 4 + 24 * u + 4 * v
        y = 24 - 14 * v + 3.5 * math.sin(math.pi * u) - 2 * u
        return (x, y)

    n = 4
    outline = ([warp(k / 20.0, 0) for k in range(21)] + [warp(1, k / 20.0) for k in range(21)] +
               [warp(1 - k / 20.0, 1) for k in range(21)] + [warp(0, 1 - k / 20.0) for k in range(21)])
    d.poly(outline, LBLUE, INK, 1.5)
    for i in range(1, n):
        d.line([warp(i / n, k / 20.0) for k in range(21)], BLUE, 0.9)
        d.line([warp(k / 20.0, i / n) for k in range(21)], BLUE, 0.9)


@icon("surface.ico", "surface.png")
def _surface_plain(d):
    _surface(d)


@icon("surface_new.png")
def _surface_new(d):
    _surface(d)
    plus_badge(d)


@icon("threshold.png")
def _threshold(d):
    data = np.linspace(0, 1, 64).reshape(1, -1)
    d.image(data, 3, 10, 26, 12)
    d.rect(3, 10, 12, 12, LGRAY, None, alpha=0.85)
    d.rect(3, 10, 26, 12, None, INK, 1.5)
    d.line([(15, 6), (15, 26)], INK, 2.0)
    d.head((15, 10), (0, 1), INK, 5)


@icon("translate.png")
def _translate(d):
    for end in ((16, 2), (16, 30), (2, 16), (30, 16)):
        d.arrow((16, 16), end, BLUE, 2.6, 7)
    d.circle(16, 16, 2.6, INK, None)


@icon("transparent.png")
def _transparent(d):
    for i in range(4):
        for j in range(4):
            d.rect(4 + 6 * i, 4 + 6 * j, 6, 6, LGRAY if (i + j) % 2 else WHITE, None)
    d.rect(4, 4, 24, 24, None, GRAY, 1.0)
    d.circle(19, 19, 10, BLUE, INK, 1.5, alpha=0.55)


@icon("Filter.png")
def _filter(d):
    d.poly([(4, 5), (28, 5), (18, 17), (18, 27), (14, 29), (14, 17)], BLUE, INK, 1.5)
    d.line([(7, 8), (25, 8)], LBLUE, 1.6)


@icon("time.png")
def _time(d):
    d.circle(16, 16, 12.5, WHITE, INK, 2.0)
    for k in range(12):
        a = math.radians(30 * k)
        d.line([(16 + 10 * math.cos(a), 16 + 10 * math.sin(a)), (16 + 11.5 * math.cos(a), 16 + 11.5 * math.sin(a))],
               INK, 1.2)
    d.line([(16, 16), (16, 8)], INK, 2.2)
    d.line([(16, 16), (22, 19)], BLUE, 2.2)


@icon("unify.png")
def _unify(d):
    for y in (5, 16, 27):
        d.line([(3, y), (17, 16)], (BLUE, GREEN, ORANGE)[int(y > 5) + int(y > 16)], 2.4)
    d.arrow((16, 16), (30, 16), INK, 3.0, 8)


@icon("vector.png")
def _vector(d):
    for i in range(3):
        for j in range(3):
            cx, cy = 6 + 10 * i, 6 + 10 * j
            a = math.radians(20 + 15 * i - 20 * j)
            dx, dy = 4.5 * math.cos(a), -4.5 * math.sin(a)
            d.arrow((cx - dx, cy - dy), (cx + dx, cy + dy), BLUE, 1.6, 4.5)


@icon("zone.ico")
def _zone(d):
    cube(d, 5, 12, 15, 9, grid=0)


def _magnify_with(d, sign=None):
    magnifier(d)
    if sign in ("+", "-"):
        d.line([(9, 13), (17, 13)], INK, 2.5)
    if sign == "+":
        d.line([(13, 9), (13, 17)], INK, 2.5)


@icon("zoom_in.png")
def _zoom_in(d):
    _magnify_with(d, "+")


@icon("zoom_out.png")
def _zoom_out(d):
    _magnify_with(d, "-")


@icon("zoom_area.png")
def _zoom_area(d):
    d.rect(14, 14, 15, 15, None, INK, 1.4)
    d.rect(14, 14, 15, 15, None, WHITE, 1.4)
    d.line([(14, 14), (29, 14), (29, 29), (14, 29), (14, 14)], INK, 1.4, dash=(2.5, 2))
    magnifier(d, 12, 12, 8)


@icon("zoom_extent.png")
def _zoom_extent(d):
    for (x, y, sx, sy) in ((2, 2, 1, 1), (30, 2, -1, 1), (30, 30, -1, -1), (2, 30, 1, -1)):
        d.line([(x, y + sy * 7), (x, y), (x + sx * 7, y)], INK, 2.2)
    magnifier(d, 14, 14, 6.5)


@icon("zoom_selection.png")
def _zoom_selection(d):
    d.poly([(17, 29), (23, 17), (30, 29)], ORANGE, INK, 1.2)
    magnifier(d, 12, 12, 8)
    d.poly([(8, 16), (12, 8), (16, 16)], ORANGE, None)


@icon("select-all.png")
def _select_all(d):
    d.line([(2, 2), (30, 2), (30, 30), (2, 30), (2, 2)], INK, 1.4, dash=(2.5, 2))
    d.circle(10, 10, 4.5, ORANGE, INK, 1.2)
    d.rect(17, 6, 9, 9, ORANGE, INK, 1.2)
    d.poly([(6, 26), (11, 17), (16, 26)], ORANGE, INK, 1.2)
    d.rect(19, 19, 8, 8, ORANGE, INK, 1.2)


def _axis_align(letter, positive):
    color = {"x": RED, "y": GREEN, "z": BLUE}[letter]

    def draw(d):
        d.text(11, 13, letter.upper(), 17, color)
        d.text(25, 9, "+" if positive else "\u2212", 14, INK)
        if positive:
            d.arrow((4, 27), (29, 27), color, 2.6, 7)
        else:
            d.arrow((29, 27), (4, 27), color, 2.6, 7)
    return draw


for _axis in "xyz":
    icon(_axis + "+.ico")(_axis_align(_axis, True))
    icon(_axis + "-.ico")(_axis_align(_axis, False))


@icon("display-outline.png")
def _display_outline(d):
    cube(d, 5, 12, 15, 9, fills=(None, None, None), edge=INK, w=2.0)


@icon("display-wire.ico")
def _display_wire(d):
    cube(d, 5, 12, 15, 9, fills=(None, None, None), edge=INK, w=1.6, grid=3)


@icon("display-shade.ico")
def _display_shade(d):
    cube(d, 5, 12, 15, 9, edge=None)


@icon("display-shadewire.ico")
def _display_shadewire(d):
    cube(d, 5, 12, 15, 9, edge=INK, w=1.4, grid=3)


@icon("200-add.png")
def _add(d):
    plus_badge(d, 16, 16, 13)


@icon("start.ico")
def _start(d):
    d.circle(16, 16, 13, GREEN, INK, 1.5)
    d.poly([(12, 9), (24, 16), (12, 23)], WHITE, None)


@icon("running.png")
def _running(d):
    d.circle(16, 16, 13, ORANGE, INK, 1.5)
    d.arc(16, 16, 8, 200, -60, WHITE, 2.6, 5.5)


@icon("stop.ico")
def _stop(d):
    d.circle(16, 16, 13, RED, INK, 1.5)
    d.rect(10.5, 10.5, 11, 11, WHITE, None)


@icon("solver.png")
def _solver(d):
    d.circle(16, 16, 9.5, LGRAY, INK, 1.5)
    for k in range(8):
        a = math.radians(45 * k)
        d.line([(16 + 9.5 * math.cos(a), 16 + 9.5 * math.sin(a)),
                (16 + 13.5 * math.cos(a), 16 + 13.5 * math.sin(a))], INK, 3.0)
    d.circle(16, 16, 4, BLUE, INK, 1.2)


@icon("flow.png")
def _flow(d):
    for k in range(3):
        y = 9 + 7 * k
        d.line([(4, y), (22, y)], BLUE, 2.4)
        d.poly([(21, y - 4), (28, y), (21, y + 4)], BLUE, None)


@icon("turbulence.png")
def _turbulence(d):
    d.arc(16, 16, 11, 0, 270, BLUE, 2.4, 5.5)
    d.arc(16, 16, 6.5, 90, 360, GREEN, 2.4, 5.5)
    d.circle(16, 16, 2.2, INK, None, 1.0)


# The solver dock's pages: physical model, numerical scheme, steps, CFL,
# gas mixture and reference values.
@icon("atom.png")
def _atom(d):
    for angle in (0, 60, 120):
        t = np.radians(np.linspace(0, 360, 90))
        a = math.radians(angle)
        xs = 12 * np.cos(t)
        ys = 5 * np.sin(t)
        d.line(list(zip(16 + xs * math.cos(a) - ys * math.sin(a),
                        16 + xs * math.sin(a) + ys * math.cos(a))), BLUE, 1.4)
    d.circle(16, 16, 3.2, RED, INK, 0.8)


@icon("sum.ico")
def _sum(d):
    d.text(16, 16.5, "\u03a3", 24, INK)


@icon("steps.png")
def _steps(d):
    d.poly([(3, 28), (3, 22), (11, 22), (11, 15), (19, 15), (19, 8), (28, 8), (28, 28)], LBLUE, INK, 1.4)
    d.arrow((6, 18), (22, 4), GREEN, 2.2, 5.5)


@icon("cfl.png")
def _cfl(d):
    d.line([(4, 28), (4, 4)], INK, 1.4)
    d.line([(4, 28), (28, 28)], INK, 1.4)
    d.line(curve_pts(lambda x: 25 - 17 * (1 - math.exp(-(x - 5) / 6.0)), 5, 28), ORANGE, 2.4)
    d.text(18, 21, "CFL", 7.5, BLUE)


@icon("flask.png")
def _flask(d):
    d.poly([(13, 4), (19, 4), (19, 12), (27, 27), (5, 27), (13, 12)], WHITE, INK, 1.5)
    d.poly([(9, 19.5), (23, 19.5), (26, 26), (6, 26)], GREEN, None)
    d.circle(14, 23, 1.4, WHITE, None)
    d.circle(19, 21.5, 1.0, WHITE, None)
    d.line([(11.5, 4), (20.5, 4)], INK, 1.8)


@icon("ruler.png")
def _ruler(d):
    corners = [(2, 21), (21, 2), (30, 11), (11, 30)]
    d.poly(corners, YELLOW, INK, 1.4)
    for k in range(1, 8):
        x0, y0 = 2 + 19 * k / 8.0, 21 - 19 * k / 8.0
        n = 4.5 if k % 2 == 0 else 2.8
        d.line([(x0, y0), (x0 + n * 0.707, y0 + n * 0.707)], INK, 1.0)


@icon("boundary.ico")
def _boundary(d):
    cube(d, 5, 12, 15, 9, fills=(LBLUE, RED, "#1f6fb8"))


@icon("log.png")
def _log(d):
    page(d, 6, 3, 20, 26)
    for k in range(5):
        d.line([(10, 10 + 4 * k), (22 - 3 * (k % 2), 10 + 4 * k)], GRAY, 1.2)
@icon("201-minus.png")
def _minus(d):
    d.circle(16, 16, 13, RED, WHITE, 1.2)
    d.line([(16 - 13 * 0.55, 16), (16 + 13 * 0.55, 16)], WHITE, 2.2)


@icon("fx.png")
def _fx(d):
    d.rect(3, 5, 26, 22, WHITE, INK, 1.5)
    d.text(16, 16.5, "f(x)", 10.5, BLUE)


@icon("memory.png")
def _memory(d):
    d.rect(3, 9, 26, 14, GREEN, INK, 1.5)
    for k in range(4):
        d.rect(5.5 + 6 * k, 12, 4, 8, INK, None)
    for k in range(7):
        d.line([(5 + 3.6 * k, 23), (5 + 3.6 * k, 27)], ORANGE, 1.6)


@icon("shortcut.png")
def _shortcut(d):
    d.rect(2, 8, 28, 16, LGRAY, INK, 1.5)
    for row, y in enumerate((11, 15.5)):
        for k in range(6):
            d.rect(4 + 4.2 * k + row, y, 3, 3, WHITE, INK, 0.8)
    d.rect(9, 20, 14, 2.5, WHITE, INK, 0.8)


@icon("check.png")
def _check(d):
    d.rect(4, 4, 24, 24, WHITE, INK, 1.5)
    d.line([(8, 16), (14, 22), (25, 8)], GREEN, 4.0)


@icon("uncheck.png")
def _uncheck(d):
    d.rect(4, 4, 24, 24, WHITE, INK, 1.5)
    d.line([(10, 10), (22, 22)], GRAY, 2.5)
    d.line([(22, 10), (10, 22)], GRAY, 2.5)


@icon("cancel.png")
def _cancel(d):
    d.circle(16, 16, 13, RED, INK, 1.2)
    d.line([(11, 11), (21, 21)], WHITE, 3.5)
    d.line([(21, 11), (11, 21)], WHITE, 3.5)


@icon("warning.png")
def _warning(d):
    d.poly([(16, 3), (30, 28), (2, 28)], YELLOW, INK, 1.8)
    d.line([(16, 11), (16, 19)], INK, 3.2)
    d.circle(16, 23.5, 1.8, INK, None)


@icon("submit.png")
def _submit(d):
    d.circle(16, 16, 13, GREEN, INK, 1.2)
    d.arrow((8, 16), (25, 16), WHITE, 3.5, 8)


@icon("grid.png")
def _grid_picture(d):
    grid(d, 4, 4, 24, 24, 4, 4, INK, 1.0, fill=LBLUE)
    d.rect(4, 4, 24, 24, None, INK, 1.8)


# The program's and the maker's logos, drawn larger for the about box.
SIZES = {"logo.ico": (1.0, 1.0, 4), "tamrel.png": (2.5, 1.0, 4)}


@icon("logo.ico")
def _logo(d):
    d.circle(16, 16, 15, "#1d3a57", None)
    # Streamlines bending around a wing section.
    for k, y in enumerate((7.5, 11.5, 20.5, 24.5)):
        bend = 2.6 if y < 16 else -2.6
        pts = curve_pts(lambda x, y=y, bend=bend: y - bend * math.exp(-((x - 15) / 6.0) ** 2), 3, 29)
        d.line(pts, LBLUE if k % 2 else "#6fb6f0", 1.3)
    t = np.linspace(0, 1, 40)
    upper = [(7 + 17 * u, 16 - 3.2 * math.sin(math.pi * u ** 0.7)) for u in t]
    lower = [(7 + 17 * u, 16 + 1.0 * math.sin(math.pi * u ** 0.7)) for u in t[::-1]]
    d.poly(upper + lower, WHITE, None)
    d.circle(16, 16, 15, None, ORANGE, 1.6)


@icon("tamrel.png")
def _tamrel(d):
    d.poly([(3, 26), (13, 6), (23, 26)], BLUE, None)
    d.poly([(9, 26), (17, 11), (25, 26)], ORANGE, None, alpha=0.9)
    d.text(53, 16.5, "TAMREL", 13, INK)


# Driver --------------------------------------------------------------------

REF = re.compile(r"""["'>]:/Icons/([A-Za-z0-9_.+%-]+)""")
SOURCE_SUFFIXES = (".cpp", ".h", ".ui")
SKIP_DIRS = {".git", "tests"}


def referenced_names():
    """Every picture the program's sources name; "%1" stands for 1 to 4."""
    names = set()
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(x for x in dirs if x not in SKIP_DIRS and not x.startswith("build"))
        for f in files:
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            with open(os.path.join(top, f), encoding="utf-8", errors="replace") as fh:
                for name in REF.findall(fh.read()):
                    if "%1" in name:
                        names.update(name.replace("%1", str(k)) for k in range(1, 5))
                    else:
                        names.add(name)
    return names


# ---------------------------------------------------------------------------
# Kovra module pictures


@icon("body.ico")
def _body(d):
    d.ellipse(16, 16, 26, 10, LBLUE, INK, 1.5)
    d.poly([(20, 12), (26, 4), (28, 4), (25, 13)], BLUE, INK, 1.2)


@icon("body_new.png")
def _body_new(d):
    _body(d)
    plus_badge(d)


@icon("boundary_new.png")
def _boundary_new(d):
    d.rect(4, 6, 20, 20, LBLUE, INK, 1.5)
    d.line([(4, 26), (24, 26)], RED, 3.5)
    plus_badge(d)


@icon("cmd.png")
def _cmd(d):
    d.rect(3, 5, 26, 22, INK, INK, 1.5)
    d.line([(7, 11), (12, 15), (7, 19)], WHITE, 2.0)
    d.line([(14, 21), (22, 21)], WHITE, 2.0)


@icon("cylinder.png")
def _cylinder(d):
    d.rect(8, 8, 16, 16, LBLUE, None)
    d.line([(8, 8), (8, 24)], INK, 1.5)
    d.line([(24, 8), (24, 24)], INK, 1.5)
    d.ellipse(16, 24, 16, 6, LBLUE, INK, 1.5)
    d.ellipse(16, 8, 16, 6, BLUE, INK, 1.5)


@icon("ellipse.png")
def _ellipse(d):
    d.ellipse(16, 16, 26, 14, LBLUE, INK, 1.8)


@icon("ellipsoid.png")
def _ellipsoid(d):
    d.ellipse(16, 16, 26, 18, LBLUE, INK, 1.8)
    d.ellipse(16, 16, 26, 6, None, INK, 0.9)
    d.ellipse(16, 16, 8, 18, None, INK, 0.9)


@icon("envelope.ico")
def _envelope(d):
    grid(d, 9, 9, 14, 14, 3, 3, INK, 1.0, LBLUE)
    d.rect(4, 4, 24, 24, None, GREEN, 2.0)


@icon("envelope_new.png")
def _envelope_new(d):
    _envelope(d)
    plus_badge(d)


@icon("fan.png")
def _fan(d):
    for a in range(0, 360, 90):
        t = math.radians(a)
        tip = (16 + 12 * math.cos(t), 16 + 12 * math.sin(t))
        side = (16 + 9 * math.cos(t + 0.6), 16 + 9 * math.sin(t + 0.6))
        d.poly([(16, 16), tip, side], BLUE, INK, 1.0)
    d.circle(16, 16, 3, GRAY, INK, 1.0)


@icon("force.png")
def _force(d):
    d.rect(4, 18, 24, 8, LGRAY, INK, 1.2)
    d.arrow((16, 3), (16, 17), RED, 3.0, 7)


@icon("swap.png")
def _swap(d):
    d.arrow((5, 11), (27, 11), BLUE, 2.5, 6)
    d.arrow((27, 21), (5, 21), RED, 2.5, 6)


@icon("search.ico")
def _search(d):
    d.line([(19, 19), (28, 28)], INK, 4.0)
    d.circle(13, 13, 8, LBLUE, INK, 2.2)


@icon("forcing_new.png")
def _forcing_new(d):
    _force(d)
    plus_badge(d)


@icon("formation.ico")
def _formation(d):
    for cx, cy in ((10, 10), (22, 12), (14, 23)):
        d.ellipse(cx, cy, 12, 6, LBLUE, INK, 1.2)
    d.line([(10, 10), (22, 12), (14, 23), (10, 10)], GRAY, 1.0, dash=(2, 2))


@icon("user.ico")
def _user(d):
    d.ellipse(16, 26, 22, 14, LBLUE, INK, 1.5)
    d.circle(16, 11, 6, LBLUE, INK, 1.5)


@icon("formation_new.png")
def _formation_new(d):
    _formation(d)
    plus_badge(d)


@icon("integrator.png")
def _integrator(d):
    d.text(16, 17, "\u222b", 24, INK)
    d.line([(4, 28), (28, 28)], BLUE, 2.0)


@icon("integrator_new.png")
def _integrator_new(d):
    _integrator(d)
    plus_badge(d)


@icon("interp.jpeg")
def _interp(d):
    grid(d, 4, 4, 24, 24, 4, 4, GRAY, 1.0, WHITE)
    for cx, cy in ((10, 10), (16, 16), (22, 22), (16, 10)):
        d.rect(cx - 3, cy - 3, 6, 6, GREEN, None)


@icon("interpolation.png")
def _interpolation(d):
    d.line(curve_pts(lambda x: 16 + 8 * math.sin((x - 4) / 4.0), 4, 28), BLUE, 2.0)
    for x in (6, 14, 22):
        d.circle(x, 16 + 8 * math.sin((x - 4) / 4.0), 2.5, ORANGE, INK, 0.8)


@icon("overlap.png")
def _overlap(d):
    d.poly([(4, 8), (20, 6), (18, 22), (6, 24)], LBLUE, INK, 1.2, 0.8)
    d.poly([(12, 12), (28, 10), (26, 28), (14, 26)], ORANGE, INK, 1.2, 0.6)


@icon("phantom.png")
def _phantom(d):
    d.ellipse(16, 16, 24, 20, LGRAY, GRAY, 1.5, 0.8)
    d.circle(12, 14, 2, INK, None)
    d.circle(20, 14, 2, INK, None)


@icon("phantom_new.png")
def _phantom_new(d):
    _phantom(d)
    plus_badge(d)


@icon("region.png")
def _region(d):
    cube(d, 6, 12, 14, 8, fills=(LGRAY, WHITE, GRAY))


@icon("vertex_new.png")
def _vertex_new(d):
    _vertex(d)
    plus_badge(d)


@icon("InputFile.png")
def _inputfile(d):
    page(d, 5, 3, 20, 26)
    for y in (11, 15, 19, 23):
        d.line([(9, y), (21, y)], GRAY, 1.2)
    d.text(15, 7, "#", 7, BLUE)


@icon("cut.png")
def _cut(d):
    d.circle(9, 23, 4.5, None, INK, 2.0)
    d.circle(23, 23, 4.5, None, INK, 2.0)
    d.line([(11.5, 19.5), (24, 4)], GRAY, 2.4)
    d.line([(20.5, 19.5), (8, 4)], GRAY, 2.4)


@icon("chimera.png")
def _chimera(d):
    grid(d, 3, 9, 16, 16, 4, 4, INK, 1.0, LBLUE)
    grid(d, 13, 4, 16, 16, 4, 4, BLUE, 1.0, None)


@icon("media_previous.png")
def _media_previous(d):
    d.rect(6, 8, 4, 16, INK, None)
    d.poly([(26, 8), (26, 24), (11, 16)], INK, None)


@icon("media_pause.png")
def _media_pause(d):
    d.rect(8, 8, 5, 16, INK, None)
    d.rect(19, 8, 5, 16, INK, None)


@icon("media_play.png")
def _media_play(d):
    d.poly([(9, 7), (9, 25), (25, 16)], GREEN, INK, 1.2)


@icon("media_forward.png")
def _media_forward(d):
    d.poly([(6, 8), (6, 24), (21, 16)], INK, None)
    d.rect(22, 8, 4, 16, INK, None)


@icon("record.png")
def _record(d):
    d.circle(16, 16, 9, RED, INK, 1.2)


def globe(d, cx=16, cy=16, r=12):
    d.circle(cx, cy, r, LBLUE, INK, 1.5)
    d.ellipse(cx, cy, r, 2 * r, None, INK, 1.1)
    d.line([(cx, cy - r), (cx, cy + r)], INK, 1.1)
    d.line([(cx - r, cy), (cx + r, cy)], INK, 1.1)
    d.line([(cx - r * 0.87, cy - r * 0.5), (cx + r * 0.87, cy - r * 0.5)], INK, 0.9)
    d.line([(cx - r * 0.87, cy + r * 0.5), (cx + r * 0.87, cy + r * 0.5)], INK, 0.9)


@icon("global.png")
def _global(d):
    globe(d)


@icon("globaladd.png")
def _globaladd(d):
    globe(d, 13, 13, 10.5)
    plus_badge(d)


@icon("up.png")
def _up(d):
    d.arrow((16, 27), (16, 5), BLUE, 3.5, 12.0)


@icon("down.png")
def _down(d):
    d.arrow((16, 5), (16, 27), BLUE, 3.5, 12.0)


@icon("ok.png")
def _ok(d):
    d.circle(16, 16, 12, GREEN, INK, 1.5)
    d.line([(10, 16), (14.5, 21), (23, 11)], WHITE, 3.5)


@icon("limit.png")
def _limit(d):
    d.line([(6, 5), (6, 27)], RED, 3.0)
    d.line([(26, 5), (26, 27)], RED, 3.0)
    d.arrow((16, 16), (9, 16), BLUE, 2.2, 5)
    d.arrow((16, 16), (23, 16), BLUE, 2.2, 5)


@icon("Maintenance.png")
def _maintenance(d):
    d.line([(8, 26), (20, 14)], GRAY, 4.5)
    d.circle(22, 11, 6.5, LGRAY, INK, 1.5)
    d.circle(24.5, 8.5, 2.8, WHITE, None)


@icon("collarzone.png")
def _collarzone(d):
    grid(d, 9, 9, 14, 14, 3, 3, color=INK, lw=1.0, fill=LBLUE)
    d.rect(4, 4, 24, 24, None, ORANGE, 2.5)


@icon("convertzone.png")
def _convertzone(d):
    grid(d, 3, 9, 11, 11, 2, 2, color=INK, lw=1.0, fill=LBLUE)
    d.arrow((15, 14.5), (20, 14.5), BLUE, 2.0, 4)
    grid(d, 20, 9, 10, 11, 3, 3, color=INK, lw=1.0, fill=WHITE)


# Sketches of the phantom shapes on the Geometry pages of their docks.
SIZES.update({"cylinder_geo.png": (200 / 137, 1.0, 137 / 32), "ellipse_geo.png": (200 / 91, 1.0, 91 / 32),
              "ellipsoid_geo.png": (200 / 132, 1.0, 132 / 32), "fan_geo.png": (200 / 131, 1.0, 131 / 32)})


@icon("cylinder_geo.png")
def _cylinder_geo(d):
    # Face 1 on the left, face 2 on the right, each with its two radii.
    d.rect(11, 6, 25, 20, LBLUE, None)
    d.line([(11, 6), (36, 6)], INK, 0.8)
    d.line([(11, 26), (36, 26)], INK, 0.8)
    d.ellipse(11, 16, 7, 20, BLUE, INK, 0.8)
    d.ellipse(11, 16, 3, 8, WHITE, INK, 0.6)
    d.ellipse(36, 16, 7, 20, LBLUE, INK, 0.8)
    d.ellipse(36, 16, 3, 8, WHITE, INK, 0.6, 0.8)
    d.line([(11, 16), (36, 16)], GRAY, 0.5, dash=(2, 2))
    d.circle(11, 16, 0.7, RED, None)
    d.circle(36, 16, 0.7, RED, None)
    d.line([(11, 16), (11, 6)], ORANGE, 0.6)
    d.line([(36, 16), (36, 12)], GREEN, 0.6)
    d.text(7, 29.5, "P0", 3.5, RED)
    d.text(40, 29.5, "P1", 3.5, RED)
    d.text(6, 10, "R0", 3.2, ORANGE)
    d.text(42, 10, "R1", 3.2, GREEN)


@icon("ellipse_geo.png")
def _ellipse_geo(d):
    # The base ellipse with its long axis A1-A2 and B across it, extruded
    # over the span.
    d.ellipse(16, 17, 24, 12, LBLUE, INK, 0.7)
    d.ellipse(40, 12, 24, 12, None, GRAY, 0.5, 0.8)
    d.line([(16, 11), (40, 6)], GRAY, 0.5)
    d.line([(16, 23), (40, 18)], GRAY, 0.5)
    d.line([(4, 17), (28, 17)], INK, 0.6)
    d.line([(16, 17), (16, 11)], ORANGE, 0.6)
    d.arrow((30, 25), (44, 22), GREEN, 0.6, 2)
    d.circle(4, 17, 0.8, RED, None)
    d.circle(28, 17, 0.8, RED, None)
    d.text(4, 22, "A1", 3.5, RED)
    d.text(28, 22, "A2", 3.5, RED)
    d.text(19, 13.5, "B", 3.5, ORANGE)
    d.text(44, 27, "Span", 3.2, GREEN)


@icon("ellipsoid_geo.png")
def _ellipsoid_geo(d):
    # The long axis from A1 to A2 and the semi-axis B on the round section.
    d.ellipse(24.2, 16, 38, 16, LBLUE, INK, 0.7)
    d.ellipse(24.2, 16, 5, 16, None, GRAY, 0.5)
    d.line([(5.2, 16), (43.2, 16)], INK, 0.6)
    d.line([(24.2, 16), (24.2, 8)], ORANGE, 0.6)
    d.circle(5.2, 16, 0.8, RED, None)
    d.circle(43.2, 16, 0.8, RED, None)
    d.text(6, 27, "A1", 3.5, RED)
    d.text(42, 27, "A2", 3.5, RED)
    d.text(27, 11, "B", 3.5, ORANGE)


@icon("fan_geo.png")
def _fan_geo(d):
    # The outline P1 ... P4 in its plane, extruded over the span.
    base = [(6, 22), (22, 25), (28, 15), (12, 12)]
    top = [(x + 14, y - 7) for x, y in base]
    d.poly(top, None, GRAY, 0.5, 0.8)
    for (x0, y0), (x1, y1) in zip(base, top):
        d.line([(x0, y0), (x1, y1)], GRAY, 0.5)
    d.poly(base, LBLUE, INK, 0.7)
    for i, (x, y) in enumerate(base):
        d.circle(x, y, 0.8, RED, None)
        d.text(x - 2.5 if i in (0, 3) else x + 2.5, y + 3 if i < 2 else y - 2.5, "P%d" % (i + 1), 3.2, RED)
    d.arrow((31, 26), (40, 21), GREEN, 0.6, 2)
    d.text(39, 27, "Span", 3.2, GREEN)


def main():
    os.makedirs(OUT, exist_ok=True)
    missing = sorted(n for n in referenced_names()
                     if n not in DRAW and not os.path.exists(os.path.join(OUT, n)))
    # A picture served by another resource file (the slider handle) is not ours.
    missing = [n for n in missing if n != "handle.png"]
    if missing:
        sys.exit("No drawing for referenced pictures: " + ", ".join(missing))
    for name in sorted(DRAW):
        d = Pic(*SIZES.get(name, (1.0, 1.0, 1)))
        DRAW[name](d)
        d.save(os.path.join(OUT, name))
    print("Wrote %d pictures to %s" % (len(DRAW), OUT))


if __name__ == "__main__":
    main()
