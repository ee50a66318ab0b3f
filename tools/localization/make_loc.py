#!/usr/bin/env python3
"""Writes the shipped language files from interface_texts.py: the 209 texts
every language file must hold, then the texts added later.

Each file is UTF-16LE with a byte-order mark: a key line, its value line,
then a blank line, every line ended by CR LF. A line break inside a text is
written as a lone CR (a LF would end the value line).

Usage: make_loc.py [repository root]   (default: two folders up from here)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from interface_texts import ADDED_TEXTS, TEXTS  # noqa: E402


def encode(pairs):
    lines = []
    for key, value in pairs:
        if '\r' in key or '\n' in key or '\r' in value:
            raise ValueError('bad text for ' + key)
        lines.append(key + '\r\n' + value.replace('\n', '\r') + '\r\n\r\n')
    return b'\xff\xfe' + ''.join(lines).encode('utf-16-le')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..')
    out = os.path.join(root, 'shipped', 'localization')
    os.makedirs(out, exist_ok=True)
    if len(TEXTS) != 209:
        raise SystemExit('expected the 209 keys the program requires, got %d' % len(TEXTS))
    texts = TEXTS + ADDED_TEXTS
    keys = [k for k, _, _ in texts]
    if len(set(keys)) != len(keys):
        raise SystemExit('a key stands twice')
    for name, column in (('Russian', 1), ('English', 2)):
        data = encode([(t[0], t[column]) for t in texts])
        with open(os.path.join(out, name + '.loc'), 'wb') as f:
            f.write(data)
        print('wrote', name + '.loc', len(data), 'bytes')


if __name__ == '__main__':
    main()
