#!/usr/bin/env python3
"""Writes simulation files (".orvik"), built field by field with struct from
the layout, into the folder given as the only argument: the file the test's
simulation must save to byte for byte, and damaged variants."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from pack_forms import block, form, text, IDENTITY  # noqa: E402


def q(n):
    return struct.pack('>q', n)


def d(x):
    return struct.pack('>d', x)


def null_bytes():
    return struct.pack('>I', 0xFFFFFFFF)


def item_data(name, pack=None):
    """The test item's own form: its pack, then its name."""
    return block(pack if pack is not None else form()) + text(name)


def base_block(pack, records, count=None):
    out = block(pack) + q(len(records) if count is None else count)
    for (item_id, inner, kind, sub, data) in records:
        out += q(item_id) + q(inner) + q(kind) + q(sub) + block(data)
    return out


def camera_default():
    return (struct.pack('>16d', *IDENTITY) * 2 + struct.pack('>4i', 0, 0, 0, 0)
            + d(0.0) + d(0.0) + d(1.0) + d(1.0))


def frame(module, base, display=None, camera=None, rotation=(0.0, 0.0, 0.0), data_version=1.0):
    return (text(module) + d(data_version) + d(1.0) + block(base)
            + (null_bytes() if display is None else block(display))
            + block(camera_default() if camera is None else camera)
            + struct.pack('>3d', *rotation))


def fixtures():
    f = {}
    # The simulation the test builds: named "Wing", a block (type 3, sub type
    # 1) named "root" with the child 2 ("flap", type 4), and item 5
    # ("probe", type 3, sub type 2, inner id 7). It shows "view 4" in view 4.
    records = [
        (1, 0, 3, 1, item_data('root', form(intvectors=[('#ChildIdList', [2])]))),
        (2, 0, 4, 0, item_data('flap', form(ints=[('#ParentId', 1)]))),
        (5, 7, 3, 2, item_data('probe')),
    ]
    base = base_block(form(strings=[('Name', 'Wing')]), records)
    f['saved'] = frame('Tirsa', base, display=b'view 4')

    # Damaged files.
    f['huge_item_count'] = frame('Tirsa', base_block(form(), [], count=1 << 62))
    f['negative_item_count'] = frame('Tirsa', base_block(form(), [], count=-1))
    f['unknown_module'] = frame('Nimbus', base)
    f['trailing_bytes'] = frame('Tirsa', base) + b'\0'
    f['cyclic_children'] = frame('Tirsa', base_block(form(), [
        (1, 0, 3, 0, item_data('a', form(intvectors=[('#ChildIdList', [2])]))),
        (2, 0, 3, 0, item_data('b', form(intvectors=[('#ChildIdList', [1])]))),
    ]))
    f['cyclic_parents'] = frame('Tirsa', base_block(form(), [
        (1, 0, 3, 0, item_data('a', form(ints=[('#ParentId', 3)]))),
        (2, 0, 3, 0, item_data('b', form(ints=[('#ParentId', 1)]))),
        (3, 0, 3, 0, item_data('c', form(ints=[('#ParentId', 2)]))),
    ]))
    f['ids_out_of_order'] = frame('Tirsa', base_block(form(), [
        (4, 0, 3, 0, item_data('a')), (2, 0, 3, 0, item_data('b'))]))
    f['damaged_pack'] = frame('Tirsa', base_block(struct.pack('>I', 0xFFFFFFFE) + text('k'), []))
    f['damaged_item'] = frame('Tirsa', base_block(form(), [(1, 0, 3, 0, block(form())[:-3])]))
    return f


def main():
    out = sys.argv[1]
    for name, data in fixtures().items():
        with open(os.path.join(out, name + '.orvik'), 'wb') as fh:
            fh.write(data)


if __name__ == '__main__':
    main()
