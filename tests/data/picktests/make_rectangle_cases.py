#!/usr/bin/env python3
"""Writes rectangle_cases.tsv beside this script: random points, segments,
triangles and boxes under random affine view transforms, each against a random
rectangle of the view plane, with the answer of shapely (GEOS), an independent
geometry library.

Rows (tab-separated):
  kind  m00..m23 (12 numbers, the upper three rows of the transform)
  xl yl xh yh  coordinates...  answer
kind is "point" (3 coordinates), "segment" (6), "triangle" (9) or "box" (box
low and high corner, 6). The answer is 1 when the mapped shape meets the
closed rectangle, else 0; for a box it is 0 (misses), 1 (meets) or 2 (every
mapped corner lies in the rectangle). The shape of a box is the convex hull
of its eight mapped corners.

Cases within 1e-6 of touching the rectangle are left out: their answer would
depend on rounding, not on the algorithm.

Run: python3 make_rectangle_cases.py   (needs python3-shapely)
"""
import os
import random

from shapely.geometry import LineString, MultiPoint, Point, Polygon, box

EPS = 1e-6
PER_KIND = 400


def mapped(m, p):
    x, y, z = p
    return (m[0] * x + m[1] * y + m[2] * z + m[3],
            m[4] * x + m[5] * y + m[6] * z + m[7])


def random_matrix(rng):
    # A mix of plain, scaled and rotated views, some of them shearing.
    m = [rng.uniform(-2.0, 2.0) for _ in range(12)]
    if rng.random() < 0.25:
        s = rng.uniform(0.5, 3.0)
        m = [s, 0.0, 0.0, rng.uniform(-1, 1), 0.0, s, 0.0, rng.uniform(-1, 1), 0.0, 0.0, s, 0.0]
    return m


def random_point(rng):
    return tuple(rng.uniform(-3.0, 3.0) for _ in range(3))


def random_rectangle(rng, anchors):
    """A rectangle near the mapped shape (the anchors are its mapped
    vertices), so that hits and misses are both common: small squares as a
    mouse pick asks them, larger ones, and some around the whole shape."""
    xs, ys = [a[0] for a in anchors], [a[1] for a in anchors]
    if rng.random() < 0.15:
        g = rng.uniform(0.0, 0.5)
        return min(xs) - g, min(ys) - g, max(xs) + g + rng.uniform(0, 0.5), max(ys) + g + rng.uniform(0, 0.5)
    cx = rng.uniform(min(xs) - 0.5, max(xs) + 0.5)
    cy = rng.uniform(min(ys) - 0.5, max(ys) + 0.5)
    w = rng.choice([rng.uniform(0.01, 0.3), rng.uniform(0.3, 3.0)])
    h = rng.choice([rng.uniform(0.01, 0.3), rng.uniform(0.3, 3.0)])
    return cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2


def shape(kind, m, coords):
    if kind == 'point':
        return Point(mapped(m, coords[0:3]))
    if kind == 'segment':
        return LineString([mapped(m, coords[0:3]), mapped(m, coords[3:6])])
    if kind == 'triangle':
        pts = [mapped(m, coords[i:i + 3]) for i in (0, 3, 6)]
        return Polygon(pts) if Polygon(pts).area > 0 else LineString(pts)
    lo, hi = coords[0:3], coords[3:6]
    corners = [mapped(m, (hi[0] if ix else lo[0], hi[1] if iy else lo[1], hi[2] if iz else lo[2]))
               for ix in (0, 1) for iy in (0, 1) for iz in (0, 1)]
    return MultiPoint(corners).convex_hull, corners


def case(rng, kind):
    m = random_matrix(rng)
    if kind == 'point':
        coords = list(random_point(rng))
    elif kind == 'segment':
        coords = list(random_point(rng)) + list(random_point(rng))
    elif kind == 'triangle':
        coords = list(random_point(rng)) + list(random_point(rng)) + list(random_point(rng))
    else:
        a, b = random_point(rng), random_point(rng)
        coords = [min(a[i], b[i]) for i in range(3)] + [max(a[i], b[i]) for i in range(3)]
    points = [coords[i:i + 3] for i in range(0, len(coords), 3)]
    if kind == 'box':
        lo, hi = points
        points = [(hi[0] if ix else lo[0], hi[1] if iy else lo[1], hi[2] if iz else lo[2])
                  for ix in (0, 1) for iy in (0, 1) for iz in (0, 1)]
    rect = random_rectangle(rng, [mapped(m, p) for p in points])
    r = box(*rect)
    inner, outer = r.buffer(-EPS, join_style=2), r.buffer(EPS, join_style=2)
    corners = None
    g = shape(kind, m, coords)
    if kind == 'box':
        g, corners = g
    meets = g.intersects(r)
    if g.intersects(outer) != g.intersects(inner) or (inner.is_empty and meets):
        return None
    answer = 1 if meets else 0
    if kind == 'box' and meets:
        xs, ys = [c[0] for c in corners], [c[1] for c in corners]
        inside = min(xs) >= rect[0] and max(xs) <= rect[2] and min(ys) >= rect[1] and max(ys) <= rect[3]
        near = (abs(min(xs) - rect[0]) < EPS or abs(max(xs) - rect[2]) < EPS
                or abs(min(ys) - rect[1]) < EPS or abs(max(ys) - rect[3]) < EPS)
        if near:
            return None
        answer = 2 if inside else 1
    return [kind] + [repr(v) for v in m] + [repr(v) for v in rect] + [repr(v) for v in coords] + [str(answer)]


def main():
    rng = random.Random(20261207)
    rows = []
    for kind in ('point', 'segment', 'triangle', 'box'):
        made = 0
        while made < PER_KIND:
            row = case(rng, kind)
            if row is None:
                continue
            rows.append(row)
            made += 1
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'rectangle_cases.tsv')
    with open(path, 'w') as f:
        for row in rows:
            f.write('\t'.join(row) + '\n')


if __name__ == '__main__':
    main()
