#!/usr/bin/env python3
"""Writes a tiny PLOT3D sample: a two-block grid "sample.xyz" and its Q file
"sample.q" (multi-block, Fortran unformatted records with 4-byte markers,
4-byte integers and reals, little-endian), into the folder of this script or
the folder given as the first argument.

Block 1 is a 5 x 4 x 3 box of a channel, block 2 the 3 x 4 x 3 box beside
it; the Q file holds a uniform flow at Mach 0.5 with a small swirl."""

import math
import os
import struct
import sys


def record(out, payload):
    out.write(struct.pack("<i", len(payload)))
    out.write(payload)
    out.write(struct.pack("<i", len(payload)))


def reals(values):
    return struct.pack("<%df" % len(values), *values)


BLOCKS = [((5, 4, 3), 0.0), ((3, 4, 3), 4.0)]  # dimensions, x offset


def points(dims, x0):
    ni, nj, nk = dims
    xs, ys, zs = [], [], []
    for k in range(nk):
        for j in range(nj):
            for i in range(ni):
                xs.append(x0 + i)
                ys.append(0.5 * j)
                zs.append(0.5 * k)
    return xs, ys, zs


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "sample.xyz"), "wb") as out:
        record(out, struct.pack("<i", len(BLOCKS)))
        record(out, struct.pack("<%di" % (3 * len(BLOCKS)), *[n for dims, _ in BLOCKS for n in dims]))
        for dims, x0 in BLOCKS:
            xs, ys, zs = points(dims, x0)
            record(out, reals(xs + ys + zs))
    mach, alpha, reynolds, time = 0.5, 2.0, 1.0e6, 0.0
    with open(os.path.join(folder, "sample.q"), "wb") as out:
        record(out, struct.pack("<i", len(BLOCKS)))
        record(out, struct.pack("<%di" % (3 * len(BLOCKS)), *[n for dims, _ in BLOCKS for n in dims]))
        for dims, x0 in BLOCKS:
            xs, ys, zs = points(dims, x0)
            n = len(xs)
            rho = [1.0] * n
            ru = [mach for _ in range(n)]
            rv = [0.05 * math.sin(z) for z in zs]
            rw = [0.05 * math.cos(y) for y in ys]
            re = [1.0 / (1.4 * 0.4) + 0.5 * mach * mach] * n
            record(out, reals([mach, alpha, reynolds, time]))
            record(out, reals(rho + ru + rv + rw + re))


if __name__ == "__main__":
    main()
