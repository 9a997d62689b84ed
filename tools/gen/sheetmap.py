"""Reads the constants of the game's own headers: the rectangles of
src/sheet_map.h, which the game draws with, and the sound numbers of
src/sound_ids.h, which it plays by; so the generator cannot drift from the
code."""
import os
import re

SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src')
HEADER = os.path.join(SRC, 'sheet_map.h')


class _Map:
    pass


def _numbers(text):
    return [int(v) for v in re.findall(r'-?\d+', text)]


def load(path=HEADER):
    m = _Map()
    with open(path, encoding='utf-8') as f:
        src = re.sub(r'//[^\n]*', '', f.read())
    for decl in re.finditer(r'constexpr\s+(SheetRect|int)\s+(\w+)(\[\w*\])?\s*=\s*([^;]+);', src):
        kind, name, arr, value = decl.groups()
        if kind == 'int' and ',' in value and not arr:
            # several ints in one declaration: "int A = 0, B = 0"
            for n, v in re.findall(r'(\w+)\s*=\s*(-?\d+)', name + ' = ' + value):
                setattr(m, n, int(v))
            continue
        nums = _numbers(value)
        if kind == 'SheetRect':
            rects = [tuple(nums[i:i + 4]) for i in range(0, len(nums), 4)]
            setattr(m, name, rects if arr else rects[0])
        else:
            setattr(m, name, nums if arr else nums[0])
    return m


M = load()
IDS = load(os.path.join(SRC, 'sound_ids.h'))
