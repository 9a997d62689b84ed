#!/usr/bin/python3
"""Composes mock 320x240 frames from a data folder, as the game would draw
them, for looking at the art: preview.py DATA OUTDIR."""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sheetmap import M  # noqa: E402


def keyed(img, key):
    img = img.convert('RGBA')
    px = img.load()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            r, g, b, a = px[x, y]
            px[x, y] = (r, g, b, 0 if (r, g, b) == key else 255)
    return img


def blit(dst, src, rect, x, y):
    sx, sy, w, h = rect
    part = src.crop((sx, sy, sx + w, sy + h))
    dst.alpha_composite(part, (x, y)) if x >= 0 and y >= 0 else dst.paste(part, (x, y), part)


def game_frame(data, level_pic=1, frame=0):
    parts = keyed(Image.open(os.path.join(data, 'gfx/trial_parts_320.png')), (0, 0, 0))
    chara = keyed(Image.open(os.path.join(data, 'gfx/chara01_%d.png' % level_pic)), (102, 102, 102))
    scr = Image.new('RGBA', (320, 240), (0, 0, 0, 255))
    blit(scr, parts, (0, 0, 320, 240), 0, 0)
    for i, (x, y) in enumerate(((30, 200), (120, 90), (60, 40))):
        blit(scr, parts, M.PartsTanuki, 4 + 20 + x, y)
    blit(scr, chara, M.CharaFrames[frame], 4, 4)
    field = ['........', '........', '........', '...3....', '..15.2..', '.24636..',
             '3175123.', '16242571', '25371642', '73516247']
    for r in range(10):
        row = field[9 - r]
        for c, ch in enumerate(row):
            if ch == '.':
                continue
            col = int(ch)
            y = 224 if r == 0 else 220 - 24 * r
            blit(scr, parts, ((col - 1) * 24, 272, 24, 24), 4 + 24 * c, y)
    blit(scr, parts, (4, 220, 192, 4), 4, 220)
    blit(scr, parts, M.PartsHeldFlash[0], 4 + 24 * 3, 220 - 24 * 3)
    blit(scr, parts, M.PartsCursorHolding, 4 + 24 * 3 + 4, 224 - 24 * 3)
    blit(scr, parts, M.PartsCursorFree, 4 + 24 * 5 + 4, 224 - 24 * 5)
    blit(scr, parts, M.PartsFlashTile, 4 + 24 * 5, 220 - 24 * 2)
    blit(scr, parts, M.PartsBurstTile, 4 + 24 * 6, 220 - 24 * 2)
    blit(scr, parts, M.PartsNextIndicator[1], 84, 212)
    blit(scr, parts, M.PartsScoreLabel, 264, 27)
    blit(scr, parts, M.PartsEraseLabel, 212, 75)
    blit(scr, parts, M.PartsLevelLabel, 269, 123)
    for x0, y, n, num in ((248, 48, 8, 1234567), (272, 96, 5, 890), (284, 144, 2, 12)):
        s = str(num).rjust(n)
        for j, ch in enumerate(s):
            if ch != ' ':
                blit(scr, parts, (368 + 8 * int(ch), 272, 8, 16), x0 + 8 * j, y)
    for k in range(4):
        blit(scr, parts, M.PartsSparkle, 150 + 13 * k, 30 + 7 * k)
    return scr


def titles_frame(data):
    scr = game_frame(data, 3)
    parts = keyed(Image.open(os.path.join(data, 'gfx/trial_parts_320.png')), (0, 0, 0))
    blit(scr, parts, M.PartsReadyTitle, 12, 160)
    return scr


def over_frame(data):
    scr = game_frame(data, 6, 2)
    parts = keyed(Image.open(os.path.join(data, 'gfx/trial_parts_320.png')), (0, 0, 0))
    rest = [(28, 40), (66, 40), (103, 40), (158, 40), (28, 120), (73, 120), (109, 120), (141, 120)]
    for i, (x, y) in enumerate(rest):
        blit(scr, parts, (M.GameoverLetterSourceX[i], 362, M.GameoverLetterW[i], 52), x, y)
    blit(scr, parts, M.PartsStartTitle, 44, 190)
    return scr


def title_frame(data):
    t = keyed(Image.open(os.path.join(data, 'gfx/title_320.png')), (32, 64, 128))
    scr = Image.new('RGBA', (320, 240), (0, 0, 0, 255))
    blit(scr, t, (0, 0, 320, 240), 0, 0)
    blit(scr, t, M.TitleLogo, 10, 60)
    blit(scr, t, M.TitlePush, 40, 180)
    blit(scr, t, M.TitleRelease, 40, 210)
    blit(scr, t, (300, 240, 80, 18), 120, 160)
    return scr


def config_frame(data, ty):
    t = keyed(Image.open(os.path.join(data, 'gfx/control.png')), (32, 64, 128))
    scr = Image.new('RGBA', (320, 240), (0, 0, 0, 255))
    blit(scr, t, (0, 0, 320, 240), 0, 0)
    blit(scr, t, (0, ty, 320, 112), 0, 48)
    return scr


def main():
    data, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    frames = {'game1': game_frame(data, 1), 'game4': game_frame(data, 4, 1),
              'ready': titles_frame(data), 'over': over_frame(data),
              'title': title_frame(data), 'config_std': config_frame(data, 352),
              'config_slide': config_frame(data, 300)}
    for name, img in frames.items():
        img.resize((640, 480), Image.NEAREST).convert('RGB').save(os.path.join(out, name + '.png'))
    charas = Image.new('RGB', (6 * 196, 217 * 3), (255, 0, 255))
    for i in range(6):
        c = Image.open(os.path.join(data, 'gfx/chara01_%d.png' % (i + 1))).convert('RGB')
        for f, r in enumerate(M.CharaFrames):
            charas.paste(c.crop((r[0], r[1], r[0] + r[2], r[1] + r[3])), (i * 196, f * 217))
    charas.save(os.path.join(out, 'charas.png'))


if __name__ == '__main__':
    main()
