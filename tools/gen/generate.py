#!/usr/bin/python3
"""Writes the game's whole run-time data folder: pictures, sound effects,
music modules, the sound list and the icons. Same source, same bytes.

    /usr/bin/python3 tools/gen/generate.py --out data
"""
import argparse
import io
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# Every file written in this run. The install rules, the launcher and
# `make run` take exactly these from the data folder, so a debug.log or
# anything else left lying there never becomes game data.
MANIFEST_NAME = 'MANIFEST'
written = []


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    written.append(path)


def write_manifest(out):
    rel = sorted(os.path.relpath(p, out).replace(os.sep, '/') for p in written)
    lines = ['# The files tools/gen/generate.py writes; only these are game data.'] + rel
    with open(os.path.join(out, MANIFEST_NAME), 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def write_png(path, img):
    # No text chunks, no time stamp: PIL adds neither unless asked, and a
    # fixed compression level keeps the bytes stable.
    buf = io.BytesIO()
    img.save(buf, format='PNG', optimize=False, compress_level=9)
    write_bytes(path, buf.getvalue())


def make_pictures(out):
    import pictures
    write_png(os.path.join(out, 'gfx', 'trial_parts_320.png'), pictures.make_parts())
    for i in range(6):
        write_png(os.path.join(out, 'gfx', 'chara01_%d.png' % (i + 1)), pictures.make_chara(i))
    for prompts in sorted(pictures.PROMPTS):
        gfx = os.path.join(out, 'gfx') if prompts == pictures.BASE_PROMPTS else \
            os.path.join(out, 'prompts', prompts, 'gfx')
        write_png(os.path.join(gfx, 'title_320.png'), pictures.make_title(prompts))
        write_png(os.path.join(gfx, 'control.png'), pictures.make_config(prompts))
    for size in (64, 256):
        write_png(os.path.join(out, 'icons', 'brushwag-%d.png' % size), pictures.make_icon(size))
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        write_png(os.path.join(out, 'icons', 'hicolor', '%dx%d' % (size, size), 'apps',
                               'brushwag.png'), pictures.make_icon(size))


def make_sounds(out):
    import sounds
    import music
    for n, data in sorted(sounds.make_effects().items()):
        write_bytes(os.path.join(out, 'sound', 'se%02d.wav' % n), data)
    for n, data in sorted(music.make_tracks().items()):
        write_bytes(os.path.join(out, 'music', 'bgm%02d.mod' % n), data)
    write_bytes(os.path.join(out, 'snd.lst'), sounds.sound_list(music.TRACK_NAMES).encode('ascii'))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', default='data', help='data folder to write')
    ap.add_argument('--only', choices=('gfx', 'sound'), help='write only one half')
    args = ap.parse_args()
    if args.only in (None, 'gfx'):
        make_pictures(args.out)
    if args.only in (None, 'sound'):
        make_sounds(args.out)
    # Half a run knows only half the files: the manifest stays as it was.
    if args.only is None:
        write_manifest(args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
