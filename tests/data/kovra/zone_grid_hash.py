#!/usr/bin/env python3
"""MD5 of the hash input of a Kovra simulation's zone grids, built from the
documented layout alone: a Qt data stream (big-endian) holding the
zero-terminated text "HashData" (32-bit length 9, eight letters, a zero
byte), a 32-bit key count, then each key as a text (32-bit byte length,
UTF-16 big-endian). One key per zone, "<file>.<block>.<matrix>", the matrix
being the 16 values row by row printed with %.10g and joined by commas; the
keys sorted ascending by UTF-16 code units.

Arguments: one "file|block|v0,v1,...,v15" per zone. Prints the digest in hex.
"""
import hashlib
import struct
import sys


def key(arg):
    path, block, values = arg.split("|")
    numbers = [float(v) for v in values.split(",")]
    assert len(numbers) == 16
    return "%s.%d.%s" % (path, int(block), ",".join("%.10g" % v for v in numbers))


def utf16_units(text):
    data = text.encode("utf-16-be")
    return [data[i:i + 2] for i in range(0, len(data), 2)]


def main():
    keys = sorted((key(a) for a in sys.argv[1:]), key=utf16_units)
    out = struct.pack(">I", 9) + b"HashData\0" + struct.pack(">i", len(keys))
    for k in keys:
        data = k.encode("utf-16-be")
        out += struct.pack(">I", len(data)) + data
    print(hashlib.md5(out).hexdigest())


if __name__ == "__main__":
    main()
