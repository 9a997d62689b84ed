"""The game's pictures: parts sheet, six character pictures, title, config
and the icons. Rectangles come from src/sheet_map.h (read by sheetmap.py),
so art and code share one source of truth."""
import math

import cairo
from PIL import Image

import art
from art import rgb, lerp, TAU, rounded_rect, vgrad, draw_text
from sheetmap import M

BLACK = (0, 0, 0)
GREY = (102, 102, 102)
TITLE_KEY = (32, 64, 128)

OUTLINE = (44, 26, 64)


def paste(sheet, part, x, y):
    sheet.paste(part, (x, y), part)


def render(w, h, draw, key, thresh=128, matte=None):
    s, ctx = art.surface(w, h)
    draw(ctx)
    return art.snap(art.to_pil(s), key, thresh, matte)


# ------------------------------------------------------------ parts sheet

FIELD = (4, 4, 192, 216)
SKY_TOP = (150, 206, 250)
SKY_LOW = (252, 228, 214)
PANEL_BG = (72, 58, 120)
CARD = (250, 244, 255)
WELL = (40, 30, 70)

# cards behind the three read-outs: (card y, card h, well x, well w)
READOUTS = [(23, 45, 246, 67), (71, 45, 270, 43), (119, 45, 282, 19)]


def draw_background(ctx):
    # the panel wallpaper: soft diagonal stripes and dots
    ctx.set_source(vgrad(0, 240, [(0, (92, 74, 150)), (1, (60, 46, 104))]))
    ctx.rectangle(0, 0, 320, 240)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.06)
    for i in range(-10, 30):
        ctx.move_to(i * 20, 0)
        ctx.line_to(i * 20 + 240, 240)
        ctx.line_to(i * 20 + 250, 240)
        ctx.line_to(i * 20 + 10, 0)
        ctx.close_path()
    ctx.fill()
    for j in range(12):
        for i in range(8):
            x = 206 + i * 16 + (8 if j % 2 else 0)
            y = 6 + j * 20
            ctx.arc(x, y, 1.3, 0, TAU)
    ctx.set_source_rgba(1, 1, 1, 0.14)
    ctx.fill()

    # field frame
    rounded_rect(ctx, 0, 0, 200, 250, 5)
    ctx.set_source_rgb(*rgb((36, 24, 58)))
    ctx.fill()
    # sky behind the character's see-through parts
    ctx.rectangle(4, 4, 192, 216)
    ctx.set_source(vgrad(4, 220, [(0, SKY_TOP), (0.65, (214, 222, 252)), (1, SKY_LOW)]))
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.8)
    for (x, y, r) in ((20, 20, 1.2), (60, 12, 1.0), (150, 30, 1.3), (178, 14, 0.9),
                      (30, 70, 0.9), (170, 90, 1.0), (12, 130, 1.1), (186, 150, 0.9)):
        for a in range(4):
            ang = a * TAU / 4
            ctx.move_to(x, y)
            ctx.line_to(x + 3.2 * r * math.cos(ang), y + 3.2 * r * math.sin(ang))
        ctx.set_line_width(r)
        ctx.stroke()
    # soft clouds
    for (x, y, s) in ((36, 120, 1.0), (160, 176, 1.2), (120, 100, 0.7)):
        for dx, dy, r in ((0, 0, 9), (10, -4, 11), (22, 0, 8), (11, 4, 9)):
            ctx.arc(x + dx * s, y + dy * s, r * s, 0, TAU)
            ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.fill()
    # the strip between the incoming row and row 1
    ctx.rectangle(4, 220, 192, 4)
    ctx.set_source(vgrad(220, 224, [(0, (255, 236, 140)), (1, (230, 160, 40))]))
    ctx.fill()
    # the incoming row's well
    ctx.rectangle(4, 224, 192, 26)
    ctx.set_source(vgrad(224, 248, [(0, (70, 50, 96)), (1, (30, 20, 44))]))
    ctx.fill()
    # top strip: the frame edge continues there
    ctx.rectangle(81, 0, 119, 4)
    ctx.set_source_rgb(*rgb((36, 24, 58)))
    ctx.fill()

    for cy, ch, wx, ww in READOUTS:
        rounded_rect(ctx, 206, cy + 2, 110, ch, 7)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.fill()
        rounded_rect(ctx, 206, cy, 110, ch, 7)
        ctx.set_source(vgrad(cy, cy + ch, [(0, (255, 250, 255)), (1, (222, 210, 244))]))
        ctx.fill()
        rounded_rect(ctx, wx, cy + ch - 22, ww, 20, 4)
        ctx.set_source_rgb(*rgb(WELL))
        ctx.fill()
    # the mascot waves from the corner of the panel
    look = art.Look((250, 236, 206), (250, 110, 150), 'happy', ('flower',))
    art.draw_mascot(ctx, 214, 168, 0.8, look)


def draw_flash(ctx, x, y):
    rounded_rect(ctx, x + 0.5, y + 0.5, 23, 23, 4.5)
    ctx.set_source_rgb(*rgb((255, 250, 220)))
    ctx.fill()
    rounded_rect(ctx, x + 3, y + 3, 18, 18, 3)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()


def draw_burst(ctx, x, y):
    cx, cy = x + 12, y + 12
    for i in range(16):
        a = i * TAU / 16
        r = 11.5 if i % 2 == 0 else 5
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()
    ctx.set_source_rgb(*rgb((255, 220, 90)))
    ctx.fill()
    ctx.arc(cx, cy, 4.5, 0, TAU)
    ctx.set_source_rgb(*rgb((255, 255, 236)))
    ctx.fill()


def draw_held_flash(ctx, x, y, bright):
    c = (255, 255, 255) if bright else (255, 214, 90)
    rounded_rect(ctx, x + 1, y + 1, 22, 22, 4)
    ctx.set_line_width(2.6 if bright else 2.0)
    ctx.set_source_rgb(*rgb(c))
    ctx.stroke()
    for (px, py) in ((x + 4, y + 4), (x + 20, y + 4), (x + 4, y + 20), (x + 20, y + 20)):
        ctx.arc(px, py, 1.7 if bright else 1.2, 0, TAU)
        ctx.fill()


def draw_cursor(ctx, x, y, holding):
    # The sprite sits 4 px right of and below its cell, so the cell's
    # corners are at local (-4,-4) and (20,20). Four bold corner brackets,
    # dark outside and light inside, show on light and dark blocks and
    # pictures alike and leave the block's symbol in the middle clear; the
    # lower right ones lie on the cell's edge, and a paw points into the
    # cell. The free cursor is white, the holding one orange: the same
    # shape, so the eye follows it from one to the other.
    col = (255, 130, 60) if holding else (255, 255, 255)
    lo, hi, arm = x + 2.0, x + 20, 6.5
    for cx, cy, dx, dy in ((lo, lo, 1, 1), (hi, lo, -1, 1), (lo, hi, 1, -1)):
        ctx.move_to(cx + dx * arm, cy)
        ctx.line_to(cx, cy)
        ctx.line_to(cx, cy + dy * arm)
        ctx.new_sub_path()
    # the lower right corner carries the paw
    ctx.move_to(hi, hi - arm)
    ctx.line_to(hi, hi)
    ctx.line_to(hi - arm, hi)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.set_line_width(5.8)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*rgb(col))
    ctx.set_line_width(3.0)
    ctx.stroke()
    ctx.save()
    ctx.translate(x + 19, y + 19)
    ctx.rotate(-TAU / 8)
    ctx.move_to(0, -7)
    ctx.line_to(5, 0)
    ctx.line_to(2, 0)
    ctx.line_to(2, 5)
    ctx.line_to(-2, 5)
    ctx.line_to(-2, 0)
    ctx.line_to(-5, 0)
    ctx.close_path()
    ctx.restore()
    ctx.set_line_width(2.6)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.stroke_preserve()
    ctx.set_source_rgb(*rgb(col))
    ctx.fill()


def draw_next(ctx, x, y, lit):
    # an up arrow: "a row is coming"
    body = (255, 90, 80) if lit else (120, 96, 150)
    rounded_rect(ctx, x + 1, y + 1, 30, 14, 5)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.fill()
    rounded_rect(ctx, x + 2.5, y + 2.5, 27, 11, 4)
    ctx.set_source_rgb(*rgb(lerp(body, (255, 255, 255), 0.15)))
    ctx.fill()
    for ax in (x + 9, x + 23):
        ctx.move_to(ax - 4.5, y + 11)
        ctx.line_to(ax, y + 4.5)
        ctx.line_to(ax + 4.5, y + 11)
        ctx.set_line_width(2.2)
        ctx.set_source_rgb(1, 1, 1) if lit else ctx.set_source_rgb(*rgb((200, 190, 220)))
        ctx.stroke()
    ctx.arc(x + 16, y + 8, 1.8, 0, TAU)
    ctx.fill()


def draw_puff(ctx, x, y):
    """The little cloud spirit that drifts up behind the character."""
    parts = ((9, 13, 7.5), (17, 9, 8.5), (26, 12, 7), (17, 15, 7))
    for dx, dy, r in parts:
        ctx.new_sub_path()
        ctx.arc(x + dx, y + dy, r + 1.3, 0, TAU)
    ctx.set_source_rgb(*rgb((120, 130, 190)))
    ctx.fill()
    for dx, dy, r in parts:
        ctx.new_sub_path()
        ctx.arc(x + dx, y + dy, r, 0, TAU)
    ctx.set_source(vgrad(y, y + 22, [(0, (255, 255, 255)), (1, (214, 224, 255))]))
    ctx.fill()
    ctx.set_source_rgb(*rgb(OUTLINE))
    for ex in (14, 21):
        ctx.arc(x + ex, y + 12, 1.3, 0, TAU)
        ctx.fill()
    ctx.move_to(x + 16, y + 15)
    ctx.curve_to(x + 17, y + 16.5, x + 18, y + 16.5, x + 19, y + 15)
    ctx.set_line_width(1.1)
    ctx.stroke()
    ctx.set_source_rgba(1.0, 0.5, 0.6, 0.6)
    for ex in (11, 24):
        ctx.arc(x + ex, y + 15, 1.6, 0, TAU)
        ctx.fill()


def draw_sparkle(ctx, x, y):
    cx, cy = x + 5.5, y + 5.5
    for i in range(8):
        a = -TAU / 4 + i * TAU / 8
        r = 5.4 if i % 2 == 0 else 1.6
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()
    ctx.set_source_rgb(*rgb((255, 236, 120)))
    ctx.fill()
    ctx.arc(cx, cy, 1.5, 0, TAU)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()


def make_parts():
    W, H = 512, 416
    sheet = Image.new('RGBA', (W, H), BLACK + (0,))

    # background: the visible 320x240 is opaque art; the rest of its
    # 480x360 area holds the parts and is keyed where no part lies
    s, ctx = art.surface(320, 240)
    draw_background(ctx)
    bg = art.flatten(art.to_pil(s), BLACK)
    sheet.paste(bg, (0, 0))

    def part(rect, draw, matte=None, thresh=128):
        x, y, w, h = rect
        sheet.paste(render(w, h, lambda c: draw(c, 0, 0), BLACK, thresh, matte), (x, y))

    part(M.PartsFlashTile, draw_flash)
    part(M.PartsBurstTile, draw_burst)

    # blocks 1-8 and their game-over tiles 17-24; the tiles of 9-15 and
    # 25-31 lie under the titles, which own that area
    for i, (base, sym, ink) in enumerate(art.BLOCKS):
        c = i + 1
        x = (c - 1) * M.BlockTileSize
        part((x, M.BlockTileY, 24, 24), lambda ctx, a, b, base=base, sym=sym, ink=ink:
             art.draw_block(ctx, 0, 0, base, sym, ink))
        x = (c + 16 - M.GameoverColorFirst) * M.BlockTileSize
        part((x, M.GameoverTileY, 24, 24), lambda ctx, a, b, base=base, sym=sym:
             art.draw_block(ctx, 0, 0, base, sym, dead=True))

    part(M.PartsHeldFlash[0], lambda c, a, b: draw_held_flash(c, 0, 0, True))
    part(M.PartsHeldFlash[1], lambda c, a, b: draw_held_flash(c, 0, 0, False))
    part(M.PartsCursorFree, lambda c, a, b: draw_cursor(c, 0, 0, False))
    part(M.PartsCursorHolding, lambda c, a, b: draw_cursor(c, 0, 0, True))
    part(M.PartsNextIndicator[0], lambda c, a, b: draw_next(c, 0, 0, False))
    part(M.PartsNextIndicator[1], lambda c, a, b: draw_next(c, 0, 0, True))
    part(M.PartsTanuki, lambda c, a, b: draw_puff(c, 0, 0))
    part(M.PartsSparkle, lambda c, a, b: draw_sparkle(c, 0, 0), thresh=100)

    # digits, seen on the dark wells of the read-outs
    for d in range(10):
        rect = (M.DigitX + M.DigitW * d, M.DigitY, M.DigitW, M.DigitH)
        part(rect, lambda ctx, a, b, d=d: draw_text(
            ctx, str(d), (0, 0, 8, 16), (255, 240, 150), OUTLINE, 2.0, 0,
            sx=1.25, sy=2.05, gap=0), matte=WELL, thresh=90)

    for rect, text, colour in ((M.PartsScoreLabel, 'SCORE', (255, 120, 150)),
                               (M.PartsEraseLabel, 'ERASED', (90, 180, 255)),
                               (M.PartsLevelLabel, 'LEVEL', (120, 210, 110))):
        part(rect, lambda ctx, a, b, rect=rect, text=text, colour=colour: draw_text(
            ctx, text, (0, 0, rect[2], rect[3]), colour, OUTLINE, 2.2, 1.3,
            sx=1.75 if text != 'ERASED' else 2.1, sy=2.2, gap=1.3), matte=CARD, thresh=80)

    title_grad = lambda y0, y1: vgrad(y0, y1, [(0, (255, 255, 255)), (0.5, (255, 236, 120)),
                                                 (1, (255, 150, 60))])
    part(M.PartsReadyTitle, lambda ctx, a, b: draw_text(
        ctx, 'READY', (0, 0, 170, 44), title_grad(6, 40), OUTLINE, 5.2, 3.0,
        sx=5.6, sy=5.2, shadow=(20, 10, 40), highlight=(255, 255, 255)))
    part(M.PartsStartTitle, lambda ctx, a, b: draw_text(
        ctx, 'GO!', (0, 0, 114, 44), vgrad(6, 40, [(0, (255, 255, 255)), (0.5, (150, 240, 140)),
                                                   (1, (40, 180, 90))]),
        OUTLINE, 5.6, 3.0, sx=7.4, sy=5.2, gap=2.2, shadow=(20, 10, 40),
        highlight=(255, 255, 255)))

    letters = 'GAMEOVER'
    for i, ch in enumerate(letters):
        w = M.GameoverLetterW[i]
        x = M.GameoverLetterSourceX[i]
        rect = (x, M.GameoverLetterY, w, M.GameoverLetterH)
        part(rect, lambda ctx, a, b, ch=ch, w=w: draw_text(
            ctx, ch, (0, 0, w, 52), vgrad(4, 48, [(0, (255, 200, 220)), (0.45, (250, 80, 110)),
                                                 (1, (170, 30, 90))]),
            OUTLINE, 6.0, 3.0, sy=6.4, sx=100, shadow=(20, 10, 40),
            highlight=(255, 255, 255)))
    return sheet


# ------------------------------------------------------------ characters

# One band of five levels each: the scene and the mascot grow more heated.
BANDS = [
    dict(fur=(252, 238, 208), paint=(250, 110, 150), mood='happy', outfit=('flower',),
         orb='sun', ground=((120, 210, 110), (70, 160, 80)), deco='flowers'),
    dict(fur=(252, 238, 208), paint=(80, 170, 250), mood='happy', outfit=('scarf',),
         orb='cloud', ground=((150, 220, 120), (90, 170, 90)), deco='clovers'),
    dict(fur=(255, 220, 170), paint=(250, 150, 40), mood='determined', outfit=('headband',),
         orb='sunset', ground=((240, 170, 80), (200, 110, 60)), deco='leaves'),
    dict(fur=(236, 220, 250), paint=(170, 90, 230), mood='sweat', outfit=('cape', 'headband'),
         orb='moon', ground=((120, 110, 190), (70, 60, 140)), deco='mushrooms'),
    dict(fur=(210, 226, 250), paint=(60, 220, 210), mood='determined', outfit=('goggles', 'scarf'),
         orb='planet', ground=((60, 80, 150), (30, 40, 96)), deco='crystals'),
    dict(fur=(255, 226, 120), paint=(250, 70, 60), mood='fired', outfit=('crown', 'cape'),
         orb='comet', ground=((170, 50, 70), (90, 20, 50)), deco='flames'),
]


def draw_orb(ctx, kind):
    # centred over the screen spot (96..144, 48..72), where the flash and
    # burst tiles lie in the background: the orb keeps them covered
    cx, cy = 116, 56
    if kind in ('sun', 'sunset'):
        c0, c1 = ((255, 246, 150), (255, 200, 60)) if kind == 'sun' else ((255, 200, 120), (250, 110, 70))
        for i in range(12):
            a = i * TAU / 12
            ctx.move_to(cx + 28 * math.cos(a - 0.12), cy + 28 * math.sin(a - 0.12))
            ctx.line_to(cx + 40 * math.cos(a), cy + 40 * math.sin(a))
            ctx.line_to(cx + 28 * math.cos(a + 0.12), cy + 28 * math.sin(a + 0.12))
            ctx.close_path()
        ctx.set_source_rgb(*rgb(c1))
        ctx.fill()
        ctx.arc(cx, cy, 31, 0, TAU)
        g = cairo.RadialGradient(cx - 8, cy - 8, 4, cx, cy, 31)
        g.add_color_stop_rgb(0, *rgb((255, 255, 230)))
        g.add_color_stop_rgb(0.5, *rgb(c0))
        g.add_color_stop_rgb(1, *rgb(c1))
        ctx.set_source(g)
        ctx.fill()
    elif kind == 'cloud':
        parts = ((-22, 6, 14), (-6, -6, 18), (14, -2, 16), (28, 8, 12), (4, 10, 14), (-12, 12, 12))
        for dx, dy, r in parts:
            ctx.new_sub_path()
            ctx.arc(cx + dx, cy + dy, r + 2, 0, TAU)
        ctx.set_source_rgb(*rgb((150, 170, 220)))
        ctx.fill()
        for dx, dy, r in parts:
            ctx.new_sub_path()
            ctx.arc(cx + dx, cy + dy, r, 0, TAU)
        ctx.set_source(vgrad(cy - 24, cy + 26, [(0, (255, 255, 255)), (1, (220, 230, 252))]))
        ctx.fill()
        ctx.set_source_rgb(*rgb(OUTLINE))
        for ex in (-6, 8):
            ctx.arc(cx + ex, cy + 2, 2, 0, TAU)
            ctx.fill()
        ctx.move_to(cx - 2, cy + 7)
        ctx.curve_to(cx, cy + 10, cx + 2, cy + 10, cx + 4, cy + 7)
        ctx.set_line_width(1.6)
        ctx.stroke()
    elif kind == 'moon':
        ctx.arc(cx, cy, 32, 0, TAU)
        g = cairo.RadialGradient(cx - 10, cy - 10, 4, cx, cy, 32)
        g.add_color_stop_rgb(0, *rgb((255, 255, 240)))
        g.add_color_stop_rgb(1, *rgb((230, 220, 170)))
        ctx.set_source(g)
        ctx.fill()
        for dx, dy, r in ((-10, -8, 6), (12, 4, 8), (-4, 14, 4), (14, -14, 3.5)):
            ctx.arc(cx + dx, cy + dy, r, 0, TAU)
            ctx.set_source_rgba(0.75, 0.7, 0.5, 0.5)
            ctx.fill()
    elif kind == 'planet':
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(-0.35)
        ctx.scale(1.0, 0.32)
        ctx.arc(0, 0, 48, 0, TAU)
        ctx.set_line_width(8)
        ctx.set_source_rgb(*rgb((250, 220, 150)))
        ctx.stroke()
        ctx.restore()
        ctx.arc(cx, cy, 30, 0, TAU)
        g = cairo.RadialGradient(cx - 10, cy - 10, 4, cx, cy, 30)
        g.add_color_stop_rgb(0, *rgb((200, 240, 255)))
        g.add_color_stop_rgb(1, *rgb((70, 110, 220)))
        ctx.set_source(g)
        ctx.fill()
        ctx.save()
        ctx.arc(cx, cy, 30, 0, TAU)
        ctx.clip()
        for band in (-12, 2, 14):
            ctx.rectangle(cx - 30, cy + band, 60, 4)
        ctx.set_source_rgba(1, 1, 1, 0.25)
        ctx.fill()
        ctx.restore()
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(-0.35)
        ctx.scale(1.0, 0.32)
        ctx.arc(0, 0, 48, 0, TAU / 2)
        ctx.set_line_width(8)
        ctx.set_source_rgb(*rgb((250, 220, 150)))
        ctx.stroke()
        ctx.restore()
    elif kind == 'comet':
        for i in range(6):
            t = i / 5.0
            ctx.arc(cx + 34 - 34 * t + 10, cy - 30 + 30 * t, 8 + 18 * t, 0, TAU)
            ctx.set_source_rgba(1.0, 0.55 + 0.3 * t, 0.2 + 0.4 * t, 0.35 + 0.6 * t)
            ctx.fill()
        ctx.arc(cx + 1, cy + 1, 30, 0, TAU)
        g = cairo.RadialGradient(cx - 6, cy - 6, 4, cx, cy, 31)
        g.add_color_stop_rgb(0, *rgb((255, 255, 220)))
        g.add_color_stop_rgb(0.5, *rgb((255, 170, 60)))
        g.add_color_stop_rgb(1, *rgb((230, 60, 40)))
        ctx.set_source(g)
        ctx.fill()


def draw_ground(ctx, band):
    top, low = band['ground']
    ctx.move_to(0, 168)
    ctx.curve_to(50, 150, 140, 150, 192, 166)
    ctx.line_to(192, 217)
    ctx.line_to(0, 217)
    ctx.close_path()
    ctx.set_source(vgrad(150, 217, [(0, top), (1, low)]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*rgb(lerp(top, (255, 255, 255), 0.35)))
    ctx.set_line_width(2)
    ctx.stroke()
    deco = band['deco']
    spots = ((14, 186), (40, 204), (160, 190), (178, 208), (70, 210), (132, 206), (24, 172), (172, 174))
    for i, (x, y) in enumerate(spots):
        if deco == 'flowers':
            col = ((255, 120, 160), (255, 230, 90), (255, 255, 255))[i % 3]
            for k in range(5):
                a = k * TAU / 5
                ctx.arc(x + 3 * math.cos(a), y + 3 * math.sin(a), 2.4, 0, TAU)
                ctx.set_source_rgb(*rgb(col))
                ctx.fill()
            ctx.arc(x, y, 1.6, 0, TAU)
            ctx.set_source_rgb(*rgb((250, 180, 40)))
            ctx.fill()
        elif deco == 'clovers':
            for k in range(3):
                a = -TAU / 4 + k * TAU / 3
                ctx.arc(x + 3 * math.cos(a), y + 3 * math.sin(a), 2.8, 0, TAU)
            ctx.set_source_rgb(*rgb((60, 150, 70)))
            ctx.fill()
        elif deco == 'leaves':
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(i * 0.9)
            ctx.scale(1.0, 0.5)
            ctx.arc(0, 0, 5, 0, TAU)
            ctx.restore()
            ctx.set_source_rgb(*rgb(((230, 90, 40), (250, 200, 60), (180, 60, 40))[i % 3]))
            ctx.fill()
        elif deco == 'mushrooms':
            ctx.rectangle(x - 1.5, y - 2, 3, 6)
            ctx.set_source_rgb(*rgb((250, 240, 220)))
            ctx.fill()
            ctx.arc(x, y - 2, 5, TAU / 2, TAU)
            ctx.close_path()
            ctx.set_source_rgb(*rgb((240, 90, 160)))
            ctx.fill()
        elif deco == 'crystals':
            ctx.move_to(x, y - 8)
            ctx.line_to(x + 4, y)
            ctx.line_to(x, y + 4)
            ctx.line_to(x - 4, y)
            ctx.close_path()
            ctx.set_source_rgb(*rgb(((120, 240, 255), (200, 150, 255))[i % 2]))
            ctx.fill()
        elif deco == 'flames':
            ctx.move_to(x, y - 10)
            ctx.curve_to(x + 6, y - 2, x + 5, y + 4, x, y + 4)
            ctx.curve_to(x - 5, y + 4, x - 6, y - 2, x, y - 10)
            ctx.set_source_rgb(*rgb((255, 150, 40)))
            ctx.fill()
            ctx.arc(x, y + 1, 2.2, 0, TAU)
            ctx.set_source_rgb(*rgb((255, 240, 140)))
            ctx.fill()


def draw_chara_frame(ctx, ox, oy, band, eyes='open', bob=0.0):
    ctx.save()
    ctx.rectangle(ox, oy, 192, 217)
    ctx.clip()
    ctx.translate(ox, oy)
    draw_orb(ctx, band['orb'])
    if band['orb'] == 'comet':
        # a heated sky: streaks behind everything
        for i, (x, y) in enumerate(((20, 30), (40, 90), (170, 110), (150, 16))):
            ctx.move_to(x, y)
            ctx.line_to(x + 14, y - 9)
            ctx.set_line_width(2.5)
            ctx.set_source_rgb(*rgb((255, 200, 90)))
            ctx.stroke()
    draw_ground(ctx, band)
    look = art.Look(band['fur'], band['paint'], band['mood'], band['outfit'], eyes, bob)
    art.draw_mascot(ctx, 10, 62, 1.46, look)
    ctx.restore()


def make_chara(index):
    band = BANDS[index]
    img = Image.new('RGBA', (384, 489), GREY + (0,))
    for (fx, fy, fw, fh), eyes, bob in ((M.CharaFrames[0], 'open', 0.0),
                                        (M.CharaFrames[1], 'closed', 0.0),
                                        (M.CharaFrames[2], 'smile', 2.0)):
        part = render(fw, fh, lambda ctx: draw_chara_frame(ctx, 0, 0, band, eyes, bob), GREY)
        img.paste(part, (fx, fy))
    return img


# ------------------------------------------------------------ prompts

# What the title's blinking prompt and the config screen's two hint lines
# say, for each kind of build. The screens draw them from the same
# rectangles whatever they say, so only these pictures differ between the
# builds. Each set names the controls that its players have:
#   keyboard  brushwag at a keyboard: Return starts, Backspace opens and
#             changes the config screen, Tab leaves it
#   early     brushwag_early: Space (or z, x, c, v, a) starts, s and a
#   handheld  a handheld's own buttons, whatever a port maps them to
#   touch     the browser's on-screen pad: START, CONFIG and HOLD
PROMPTS = {
    'keyboard': ('PRESS ENTER', 'BACKSPACE: CHANGE', 'TAB: BACK TO TITLE'),
    'early': ('PRESS SPACE', 'S KEY: CHANGE', 'A KEY: BACK TO TITLE'),
    'handheld': ('PUSH START', 'SAME KEY AGAIN: CHANGE', 'LEAVE KEY: BACK TO TITLE'),
    'touch': ('TAP START', 'CONFIG: CHANGE', 'START: BACK TO TITLE'),
}
# The set in gfx/ itself, which the desktop program reads; the others lie
# in prompts/<set>/gfx/ under the same file names.
BASE_PROMPTS = 'keyboard'


# ------------------------------------------------------------ title

def draw_title_bg(ctx):
    ctx.set_source(vgrad(0, 240, [(0, (120, 190, 250)), (0.55, (200, 220, 255)),
                                  (1, (255, 226, 214))]))
    ctx.rectangle(0, 0, 320, 240)
    ctx.fill()
    # sun rays behind the logo
    cx, cy = 160, 100
    for i in range(16):
        a0 = i * TAU / 16
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, 260, a0, a0 + TAU / 32)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.16)
    ctx.fill()
    # hills
    for (y0, col, amp, ph) in ((188, (150, 214, 130), 10, 0.0), (206, (100, 180, 96), 8, 1.7)):
        ctx.move_to(0, 240)
        for x in range(0, 321, 8):
            ctx.line_to(x, y0 + amp * math.sin(x / 40.0 + ph))
        ctx.line_to(320, 240)
        ctx.close_path()
        ctx.set_source_rgb(*rgb(col))
        ctx.fill()
    # tiny blocks tumbling in the sky
    for i, (x, y, a) in enumerate(((22, 26, 0.3), (292, 40, -0.4), (36, 150, 0.2),
                                   (286, 150, -0.2), (150, 14, 0.1))):
        base, sym, ink = art.BLOCKS[i % 7]
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(a)
        ctx.scale(0.8, 0.8)
        art.draw_block(ctx, -12, -12, base, sym, ink)
        ctx.restore()
    look = art.Look((252, 238, 208), (250, 110, 150), 'happy', ('flower',))
    art.draw_mascot(ctx, -6, 168, 0.74, look)
    look2 = art.Look((255, 220, 170), (80, 170, 250), 'happy', ('scarf',), eyes='smile')
    ctx.save()
    ctx.translate(326, 0)
    ctx.scale(-1, 1)
    art.draw_mascot(ctx, 0, 170, 0.7, look2)
    ctx.restore()


def make_title(prompts=BASE_PROMPTS):
    start_word = PROMPTS[prompts][0]
    img = Image.new('RGBA', (384, 360), TITLE_KEY + (0,))
    s, ctx = art.surface(320, 240)
    draw_title_bg(ctx)
    img.paste(art.flatten(art.to_pil(s), TITLE_KEY), (0, 0))

    def put(rect, draw, thresh=128):
        x, y, w, h = rect
        img.paste(render(w, h, draw, TITLE_KEY, thresh), (x, y))

    colours = [b[0] for b in art.BLOCKS[:7]] + [art.BLOCKS[0][0]]

    def logo(ctx):
        draw_text(ctx, 'BRUSHWAG', (0, 0, 300, 80), None, OUTLINE, 8.5, 4.0, sx=6.3, sy=9.6,
                  shadow=(30, 16, 50), colours=[lerp(c, (255, 255, 255), 0.1) for c in colours],
                  gap=1.3, highlight=(255, 255, 255))
        # paint drips under a few letters
        for dx, ln in ((36, 8), (120, 11), (206, 7), (262, 9)):
            ctx.move_to(dx, 70)
            ctx.line_to(dx, 70 + ln)
            ctx.set_line_width(6)
            ctx.set_source_rgb(*rgb(OUTLINE))
            ctx.stroke()
            ctx.move_to(dx, 70)
            ctx.line_to(dx, 70 + ln)
            ctx.set_line_width(3)
            ctx.set_source_rgb(*rgb(colours[(dx // 36) % 7]))
            ctx.stroke()
    put(M.TitleLogo, logo)
    put(M.TitlePush, lambda ctx: draw_text(
        ctx, start_word, (0, 0, 240, 23), (255, 255, 255), OUTLINE, 2.8, 2.0, sx=3.2,
        sy=2.65, shadow=(30, 16, 50)))

    def ribbon(ctx):
        rounded_rect(ctx, 20, 2, 200, 6, 3)
        ctx.set_source_rgba(*rgb(OUTLINE), 1)
        ctx.fill()
        for i in range(14):
            ctx.arc(30 + i * 13.4, 5, 2.4, 0, TAU)
            ctx.set_source_rgb(*rgb(colours[i % 7]))
            ctx.fill()
    put(M.TitleRelease, ribbon)
    def level_label(ctx, text, col, w, h):
        # left and right change the difficulty: say so with an arrow on
        # each side of the word
        draw_text(ctx, text, (12, 0, w - 24, h), col, OUTLINE, 2.4, 1.6, sx=2.3, sy=2.25, gap=1.4)
        cy = h / 2.0
        for tip, back in ((2.5, 9.5), (w - 2.5, w - 9.5)):
            ctx.move_to(tip, cy)
            ctx.line_to(back, cy - 5)
            ctx.line_to(back, cy + 5)
            ctx.close_path()
        ctx.set_source_rgb(*rgb(OUTLINE))
        ctx.set_line_width(3.2)
        ctx.stroke_preserve()
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()

    for level, text, col in ((0, 'EASY', (120, 230, 120)), (1, 'NORMAL', (255, 220, 90)),
                             (2, 'HARD', (255, 110, 110))):
        x, y, w, h = M.TitleLevelLabel
        put((x, y + M.TitleLevelStep * level, w, h),
            lambda ctx, text=text, col=col: level_label(ctx, text, col, w, h))
    return img


# ------------------------------------------------------------ config

def draw_pad(ctx, x, y, swap):
    # a little handheld with its two face buttons; the holding button glows
    rounded_rect(ctx, x, y, 104, 56, 18)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.fill()
    rounded_rect(ctx, x + 3, y + 3, 98, 50, 15)
    ctx.set_source(vgrad(y, y + 56, [(0, (236, 232, 250)), (1, (190, 180, 220))]))
    ctx.fill()
    # d-pad
    cx, cy = x + 24, y + 28
    for w, h in ((18, 6), (6, 18)):
        ctx.rectangle(cx - w / 2, cy - h / 2, w, h)
    ctx.set_source_rgb(*rgb((70, 60, 100)))
    ctx.fill()
    colours = ((255, 120, 60), (90, 170, 255))
    labels = ('A', 'B')
    if swap:
        colours = colours[::-1]
        labels = labels[::-1]
    for i, (bx, by) in enumerate(((x + 80, y + 22), (x + 64, y + 36))):
        ctx.arc(bx, by, 8, 0, TAU)
        ctx.set_source_rgb(*rgb(OUTLINE))
        ctx.fill()
        ctx.arc(bx, by, 6.5, 0, TAU)
        ctx.set_source_rgb(*rgb(colours[i]))
        ctx.fill()
        draw_text(ctx, labels[i], (bx - 6, by - 5, 12, 10), (255, 255, 255), OUTLINE, 1.4, 0,
                  sx=1.1, sy=1.3)


def draw_panel(ctx, reversed_):
    rounded_rect(ctx, 8, 4, 304, 104, 12)
    ctx.set_source_rgb(*rgb(OUTLINE))
    ctx.fill()
    rounded_rect(ctx, 11, 7, 298, 98, 10)
    top = (255, 210, 170) if reversed_ else (190, 230, 255)
    ctx.set_source(vgrad(7, 105, [(0, (255, 255, 255)), (1, top)]))
    ctx.fill()
    draw_text(ctx, 'BUTTON LAYOUT', (20, 12, 180, 16), (120, 100, 170), OUTLINE, 1.8, 0,
              sx=1.5, sy=2.0)
    name = 'REVERSED' if reversed_ else 'STANDARD'
    col = (255, 130, 60) if reversed_ else (60, 140, 240)
    draw_text(ctx, name, (18, 34, 180, 30), col, OUTLINE, 3.6, 2.2, sx=3.2, sy=3.6,
              highlight=(255, 255, 255))
    draw_text(ctx, 'A AND B SWAPPED' if reversed_ else 'A AND B AS PRINTED',
              (18, 74, 180, 16), (90, 80, 130), OUTLINE, 1.6, 0, sx=1.25, sy=1.8)
    draw_pad(ctx, 200, 28, reversed_)


def make_config(prompts=BASE_PROMPTS):
    change, leave = PROMPTS[prompts][1:]
    img = Image.new('RGBA', (320, 464), TITLE_KEY + (0,))
    s, ctx = art.surface(320, 240)
    ctx.set_source(vgrad(0, 240, [(0, (96, 78, 160)), (1, (56, 44, 100))]))
    ctx.rectangle(0, 0, 320, 240)
    ctx.fill()
    for j in range(13):
        for i in range(17):
            ctx.arc(i * 20 + (10 if j % 2 else 0), j * 20, 1.5, 0, TAU)
    ctx.set_source_rgba(1, 1, 1, 0.15)
    ctx.fill()
    draw_text(ctx, 'CONFIG', (0, 8, 320, 34), (255, 236, 120), OUTLINE, 4.0, 2.4, sx=3.6,
              sy=3.6, shadow=(20, 10, 40), highlight=(255, 255, 255))
    rounded_rect(ctx, 8, 168, 304, 64, 10)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()
    draw_text(ctx, change, (16, 176, 288, 20), (255, 255, 255), OUTLINE, 2.0,
              1.2, sx=1.9, sy=2.3)
    draw_text(ctx, leave, (16, 204, 288, 20), (255, 255, 255), OUTLINE, 2.0,
              1.2, sx=1.9, sy=2.3)
    img.paste(art.flatten(art.to_pil(s), TITLE_KEY), (0, 0))
    for k, reversed_ in ((0, True), (1, False)):
        x, y, w, h = M.ConfigPanel
        part = render(w, h, lambda ctx, r=reversed_: draw_panel(ctx, r), TITLE_KEY)
        img.paste(part, (x, y + M.ConfigPanelStep * k))
    return img


# ------------------------------------------------------------ icons

def make_icon(size):
    s, ctx = art.surface(size, size)
    k = size / 256.0
    rounded_rect(ctx, 6 * k, 6 * k, 244 * k, 244 * k, 48 * k)
    ctx.set_source(vgrad(0, size, [(0, (150, 206, 250)), (1, (252, 220, 230))]))
    ctx.fill()
    look = art.Look((252, 238, 208), (250, 110, 150), 'happy', ('flower',))
    art.draw_mascot(ctx, 6 * k, 10 * k, 2.38 * k, look)
    return art.to_pil(s)
