#!/usr/bin/env python3
"""Writes property-pack byte forms, built field by field from the layout with
struct, into the folder given as the only argument: one file per fixture."""
import os
import struct
import sys


def u32(n):
    return struct.pack('>I', n)


def text(s):
    if s is None:
        return u32(0xFFFFFFFF)
    b = s.encode('utf-16-be')
    return u32(len(b)) + b


def texts(items):
    return u32(len(items)) + b''.join(text(s) for s in items)


def counted(fmt, values):
    return u32(len(values)) + b''.join(struct.pack('>' + fmt, *(v if isinstance(v, tuple) else (v,))) for v in values)


def block(b):
    return u32(len(b)) + b


def form(strings=(), doubles=(), ints=(), bools=(), points=(), pointfs=(), colours=(),
         intvectors=(), stringlists=(), ivec=(), dvec=(), matrices=(), transforms=(), packs=()):
    """Each argument is a list of (key, value) pairs; packs hold (key, bytes)."""
    def keys(pairs):
        return texts([k for k, _ in pairs])

    out = keys(strings) + texts([v for _, v in strings])
    out += keys(doubles) + counted('d', [v for _, v in doubles])
    out += keys(ints) + counted('q', [v for _, v in ints])
    out += keys(bools) + counted('B', [1 if v else 0 for _, v in bools])
    out += keys(points) + counted('ii', [v for _, v in points])
    out += keys(pointfs) + counted('dd', [v for _, v in pointfs])
    out += keys(colours) + u32(len(colours)) + b''.join(
        struct.pack('>bHHHHH', spec, a, r, g, b, 0) for _, (spec, a, r, g, b) in colours)
    out += u32(0) + u32(0)  # fonts: the font form is Qt's own
    out += keys(intvectors) + u32(len(intvectors)) + b''.join(counted('q', v) for _, v in intvectors)
    out += keys(stringlists) + u32(len(stringlists)) + b''.join(texts(v) for _, v in stringlists)
    out += keys(ivec) + b''.join(struct.pack('>3q', *v) for _, v in ivec)
    out += keys(dvec) + b''.join(struct.pack('>3d', *v) for _, v in dvec)
    out += keys(matrices) + b''.join(struct.pack('>16d', *v) for _, v in matrices)
    out += keys(transforms) + b''.join(struct.pack('>16d', *v) for _, v in transforms)
    out += keys(packs) + b''.join(block(v) for _, v in packs)
    return out


IDENTITY = tuple(1.0 if i % 5 == 0 else 0.0 for i in range(16))
TRANSLATE_123 = (1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)
EMPTY = form()


def fixtures():
    f = {}
    f['empty'] = EMPTY
    f['double_a'] = form(doubles=[('A', 1.5)])
    f['nested_x'] = form(packs=[('X', EMPTY)])
    f['every_kind'] = form(
        strings=[('S', 'h\u00e9'), ('Null', None)],
        doubles=[('D', 1.5)],
        ints=[('N', -5000000000)],
        bools=[('B', True)],
        points=[('P', (3, -4))],
        pointfs=[('F', (0.5, -2.0))],
        colours=[('C', (1, 0xFFFF, 0x0101, 0x0202, 0x0303))],
        intvectors=[('V', [1, -2, 3])],
        stringlists=[('L', ['a', 'b'])],
        ivec=[('I', (1, 2, 3))],
        dvec=[('X', (0.25, 2.0, -8.0))],
        matrices=[('M', TRANSLATE_123)],
        transforms=[('T', TRANSLATE_123), ('U', IDENTITY)],
        packs=[('Sub', form(doubles=[('Mach', 0.8)]))])

    # Damaged forms.
    f['cut_after_triple_keys'] = u32(0) * 20 + texts(['a', 'b'])
    f['huge_count'] = u32(0xFFFFFFFE) + text('k')
    f['odd_text_length'] = u32(1) + u32(3) + b'\0\x41\0'
    f['null_block'] = u32(0) * 24 + texts(['X']) + u32(0xFFFFFFFF)
    f['long_block'] = u32(0) * 24 + texts(['X']) + u32(1000) + EMPTY
    f['bad_nested'] = u32(0) * 24 + texts(['X', 'Y']) + block(u32(1) + u32(7)) + block(EMPTY)
    f['bad_colour_spec'] = form(colours=[('c', (9, 0xFFFF, 0, 0, 0))])
    f['key_without_value'] = u32(0) * 2 + texts(['a', 'b']) + counted('d', [2.0]) + u32(0) * 21
    deep = EMPTY
    for _ in range(300):
        deep = form(packs=[('n', deep)])
    f['deep'] = deep
    return f


def main():
    out = sys.argv[1]
    for name, data in fixtures().items():
        with open(os.path.join(out, name + '.bin'), 'wb') as fh:
            fh.write(data)


if __name__ == '__main__':
    main()
