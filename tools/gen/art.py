"""Drawing helpers shared by every picture: cairo surfaces, the snap to a
colour key, outlined text, the mascot and the block tiles."""
import math

import cairo
from PIL import Image

import font

TAU = 2 * math.pi


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    return s, ctx


def rgb(c):
    return tuple(v / 255.0 for v in c)


def to_pil(s):
    """Cairo's premultiplied ARGB32 as a straight RGBA PIL image."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    stride = s.get_stride()
    data = bytes(s.get_data())
    img = Image.frombuffer('RGBA', (w, h), data, 'raw', 'BGRa', stride, 1)
    return img.copy()


def snap(img, key, thresh=128, matte=None):
    """Turns soft art into keyed art: pixels less than `thresh` opaque become
    the exact key; the others become fully opaque, blended over `matte` when
    one is given (the colour the part is normally seen on). Visible pixels
    never keep the exact key value. Returns an RGBA image with alpha 0 on
    the key and 255 elsewhere."""
    w, h = img.size
    src = img.load()
    out = Image.new('RGBA', (w, h))
    dst = out.load()
    for y in range(h):
        for x in range(w):
            r, g, b, a = src[x, y]
            if a < thresh:
                dst[x, y] = key + (0,)
                continue
            if matte is not None and a < 255:
                f = a / 255.0
                r = int(round(r * f + matte[0] * (1 - f)))
                g = int(round(g * f + matte[1] * (1 - f)))
                b = int(round(b * f + matte[2] * (1 - f)))
            dst[x, y] = avoid_key((r, g, b), key) + (255,)
    return out


def avoid_key(c, key):
    if tuple(c) != tuple(key):
        return tuple(c)
    r, g, b = c
    return (r + 1 if r < 255 else r - 1, g, b)


def flatten(img, key):
    """An opaque picture (no transparency wanted): every pixel off the key."""
    w, h = img.size
    src = img.load()
    out = Image.new('RGBA', (w, h))
    dst = out.load()
    for y in range(h):
        for x in range(w):
            r, g, b, _ = src[x, y]
            dst[x, y] = avoid_key((r, g, b), key) + (255,)
    return out


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -TAU / 4, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, TAU / 4)
    ctx.arc(x + r, y + h - r, r, TAU / 4, TAU / 2)
    ctx.arc(x + r, y + r, r, TAU / 2, 3 * TAU / 4)
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for off, c in stops:
        g.add_color_stop_rgb(off, *rgb(c))
    return g


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


# ---------------------------------------------------------------- text

def draw_text(ctx, text, box, fill, outline, lw, ow, sx=None, sy=None,
              shadow=None, highlight=None, gap=font.GAP, colours=None):
    """Outlined stroke text centred in box (x, y, w, h). `fill` is a colour
    or a cairo pattern; `colours` gives each letter its own fill."""
    bx, by, bw, bh = box
    pad = lw / 2.0 + ow
    units = sum(font.glyph_width(c) for c in text) + gap * (len(text) - 1)
    if sy is None:
        sy = (bh - 2 * pad - (2 if shadow else 0)) / 6.0
    if sx is None:
        sx = sy
    sx = min(sx, (bw - 2 * pad - (2 if shadow else 0)) / units)
    tw = units * sx
    x0 = bx + (bw - tw - (2 if shadow else 0)) / 2.0
    y0 = by + (bh - 6 * sy - (2 if shadow else 0)) / 2.0
    if shadow:
        ctx.set_source_rgb(*rgb(shadow))
        ctx.set_line_width(lw + 2 * ow)
        font.text_path(ctx, text, x0 + 2, y0 + 2, sx, sy, gap)
        ctx.stroke()
    if ow > 0:
        ctx.set_source_rgb(*rgb(outline))
        ctx.set_line_width(lw + 2 * ow)
        font.text_path(ctx, text, x0, y0, sx, sy, gap)
        ctx.stroke()
    ctx.set_line_width(lw)
    if colours:
        cx = x0
        for i, ch in enumerate(text):
            ctx.set_source_rgb(*rgb(colours[i % len(colours)]))
            font.text_path(ctx, ch, cx, y0, sx, sy, gap)
            ctx.stroke()
            cx += (font.glyph_width(ch) + gap) * sx
    else:
        if isinstance(fill, cairo.Pattern):
            ctx.set_source(fill)
        else:
            ctx.set_source_rgb(*rgb(fill))
        font.text_path(ctx, text, x0, y0, sx, sy, gap)
        ctx.stroke()
    if highlight:
        ctx.set_source_rgba(*rgb(highlight), 0.85)
        ctx.set_line_width(max(1.0, lw * 0.28))
        font.text_path(ctx, text, x0 - lw * 0.12, y0 - lw * 0.18, sx, sy, gap)
        ctx.save()
        ctx.rectangle(bx, by, bw, y0 + 2.6 * sy - by)
        ctx.clip()
        ctx.stroke()
        ctx.restore()
    ctx.new_path()
    return x0, y0, tw


# ---------------------------------------------------------------- blocks

# The seven colours of play, each with its own symbol, so a player who
# cannot tell two hues apart still tells the shapes apart. The colours are
# spread over lightness as well as hue: red, green and orange, and blue and
# purple, would otherwise fall together for red-green colour blind players.
# Light blocks carry a dark symbol and dark blocks a light one, so every
# symbol stands out from its block by at least 3:1 (the data tests measure
# both from the sheet).
BLOCKS = [
    # (base colour, symbol, symbol ink)
    ((192, 0, 32), 'heart', 'light'),      # 1 red
    ((8, 40, 184), 'circle', 'light'),     # 2 blue
    ((76, 188, 112), 'triangle', 'dark'),  # 3 green
    ((255, 232, 32), 'star', 'dark'),      # 4 yellow
    ((192, 96, 216), 'diamond', 'dark'),   # 5 purple
    ((8, 248, 240), 'square', 'dark'),     # 6 cyan
    ((255, 100, 0), 'cross', 'dark'),      # 7 orange
    ((236, 236, 244), 'moon', 'dark'),     # 8 white
]

SYMBOL_DARK = (36, 22, 58)


def symbol_path(ctx, sym, cx, cy, r):
    if sym == 'circle':
        ctx.arc(cx, cy, r * 0.78, 0, TAU)
    elif sym == 'square':
        rounded_rect(ctx, cx - r * 0.72, cy - r * 0.72, r * 1.44, r * 1.44, r * 0.22)
    elif sym == 'triangle':
        ctx.move_to(cx, cy - r * 0.95)
        ctx.line_to(cx + r * 0.95, cy + r * 0.72)
        ctx.line_to(cx - r * 0.95, cy + r * 0.72)
        ctx.close_path()
    elif sym == 'diamond':
        ctx.move_to(cx, cy - r)
        ctx.line_to(cx + r * 0.78, cy)
        ctx.line_to(cx, cy + r)
        ctx.line_to(cx - r * 0.78, cy)
        ctx.close_path()
    elif sym == 'star':
        for i in range(10):
            a = -TAU / 4 + i * TAU / 10
            rr = r if i % 2 == 0 else r * 0.45
            (ctx.move_to if i == 0 else ctx.line_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
        ctx.close_path()
    elif sym == 'heart':
        ctx.move_to(cx, cy + r * 0.9)
        ctx.curve_to(cx - r * 1.3, cy - r * 0.1, cx - r * 0.7, cy - r * 1.1, cx, cy - r * 0.45)
        ctx.curve_to(cx + r * 0.7, cy - r * 1.1, cx + r * 1.3, cy - r * 0.1, cx, cy + r * 0.9)
        ctx.close_path()
    elif sym == 'cross':
        t = r * 0.36
        ctx.move_to(cx - t, cy - r)
        for px, py in [(t, -r), (t, -t), (r, -t), (r, t), (t, t), (t, r), (-t, r),
                       (-t, t), (-r, t), (-r, -t), (-t, -t)]:
            ctx.line_to(cx + px, cy + py)
        ctx.close_path()
    elif sym == 'moon':
        ctx.arc(cx, cy, r * 0.85, TAU * 0.15, TAU * 0.85)
        ctx.arc_negative(cx + r * 0.45, cy - r * 0.1, r * 0.7, TAU * 0.7, TAU * 0.25)
        ctx.close_path()


def draw_block(ctx, x, y, base, sym, ink='light', dead=False):
    """One 24x24 tile with its top-left at (x, y)."""
    if dead:
        grey = int(0.3 * base[0] + 0.59 * base[1] + 0.11 * base[2])
        base = lerp((grey, grey, grey), (70, 70, 96), 0.55)
    dark = lerp(base, (20, 10, 40), 0.55)
    light = lerp(base, (255, 255, 255), 0.45)
    rounded_rect(ctx, x + 0.5, y + 0.5, 23, 23, 4.5)
    ctx.set_source_rgb(*rgb(dark))
    ctx.fill()
    rounded_rect(ctx, x + 1.5, y + 1.5, 21, 21, 3.5)
    g = cairo.LinearGradient(x, y, x + 6, y + 24)
    g.add_color_stop_rgb(0, *rgb(light))
    g.add_color_stop_rgb(0.5, *rgb(base))
    g.add_color_stop_rgb(1, *rgb(lerp(base, dark, 0.5)))
    ctx.set_source(g)
    ctx.fill()
    # gloss on the upper left, kept clear of the symbol's top
    ctx.save()
    rounded_rect(ctx, x + 3, y + 2.2, 12, 3, 1.5)
    ctx.set_source_rgba(1, 1, 1, 0.45 if not dead else 0.2)
    ctx.fill()
    ctx.restore()
    cx, cy = x + 12, y + 12.5
    # a dark symbol is pressed in (light edge below right), a light one
    # stands out (dark edge below right)
    dark_ink = ink == 'dark' and not dead
    edge = lerp(base, (255, 255, 255), 0.55) if dark_ink else dark
    symbol_path(ctx, sym, cx + 0.8, cy + 0.8, 6.2)
    ctx.set_source_rgba(*rgb(edge), 0.9)
    ctx.fill()
    symbol_path(ctx, sym, cx, cy, 6.2)
    if dead:
        ctx.set_source_rgb(*rgb(lerp(base, (255, 255, 255), 0.3)))
    elif dark_ink:
        ctx.set_source_rgb(*rgb(SYMBOL_DARK))
    else:
        ctx.set_source_rgb(1, 1, 1)
    ctx.fill()


# ---------------------------------------------------------------- mascot

class Look:
    """How the mascot looks in one picture."""

    def __init__(self, fur, paint, mood='happy', outfit=(), eyes='open', bob=0.0):
        self.fur = fur
        self.paint = paint
        self.mood = mood
        self.outfit = outfit
        self.eyes = eyes
        self.bob = bob


INK = (52, 34, 60)


def _fluff(ctx, cx, cy, r, n, bump):
    for i in range(n):
        a = i * TAU / n
        ctx.new_sub_path()
        ctx.arc(cx + r * math.cos(a), cy + r * math.sin(a), bump, 0, TAU)
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, TAU)


def _tail_points(look):
    # a curling brush tail rising behind the right side
    pts = []
    for i in range(15):
        t = i / 14.0
        # quadratic bezier (66,84) -> (100,70) -> (86,26)
        x = (1 - t) ** 2 * 66 + 2 * (1 - t) * t * 104 + t * t * 84
        y = (1 - t) ** 2 * 84 + 2 * (1 - t) * t * 72 + t * t * 24
        r = 5 + 9 * t ** 1.3
        pts.append((x, y, r, t))
    return pts


def draw_mascot(ctx, ox, oy, s, look):
    """The mascot in a 100x100 drawing box whose top-left is (ox, oy), s
    pixels per drawing unit."""
    ctx.save()
    ctx.translate(ox, oy + look.bob * s)
    ctx.scale(s, s)
    fur = look.fur
    fur_dark = lerp(fur, (120, 80, 90), 0.35)
    fur_light = lerp(fur, (255, 255, 255), 0.5)
    ol = 2.2

    if 'cape' in look.outfit:
        ctx.move_to(28, 56)
        ctx.curve_to(10, 80, 14, 96, 22, 100)
        ctx.line_to(78, 100)
        ctx.curve_to(86, 96, 90, 80, 72, 56)
        ctx.close_path()
        ctx.set_source_rgb(*rgb(INK))
        ctx.set_line_width(ol * 2)
        ctx.stroke_preserve()
        ctx.set_source(vgrad(56, 100, [(0, look.paint), (1, lerp(look.paint, INK, 0.45))]))
        ctx.fill()

    # tail: outline pass then colour pass, fur fading into the paint tip
    tail = _tail_points(look)
    ctx.set_source_rgb(*rgb(INK))
    for x, y, r, t in tail:
        ctx.new_sub_path()
        ctx.arc(x, y, r + ol, 0, TAU)
    ctx.fill()
    for x, y, r, t in tail:
        c = fur if t < 0.55 else lerp(fur, look.paint, min(1.0, (t - 0.55) / 0.3))
        ctx.set_source_rgb(*rgb(c))
        ctx.new_sub_path()
        ctx.arc(x, y, r, 0, TAU)
        ctx.fill()
    x, y, r, _ = tail[-1]
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.arc(x - r * 0.35, y - r * 0.35, r * 0.3, 0, TAU)
    ctx.fill()
    # paint drops flicked off the tip
    for dx, dy, dr in ((-15, -6, 2.4), (-9, -15, 1.8)):
        ctx.set_source_rgb(*rgb(INK))
        ctx.arc(x + dx, y + dy, dr + 1.2, 0, TAU)
        ctx.fill()
        ctx.set_source_rgb(*rgb(look.paint))
        ctx.arc(x + dx, y + dy, dr, 0, TAU)
        ctx.fill()

    # ears
    for ex, sgn in ((31, -1), (69, 1)):
        ctx.move_to(ex - 10, 44)
        ctx.curve_to(ex - 8 + sgn * 2, 28, ex + sgn * 2, 18, ex + sgn * 4, 17)
        ctx.curve_to(ex + sgn * 8, 24, ex + 12, 34, ex + 10, 44)
        ctx.close_path()
        ctx.set_source_rgb(*rgb(INK))
        ctx.set_line_width(ol * 2)
        ctx.stroke_preserve()
        ctx.set_source_rgb(*rgb(fur))
        ctx.fill()
        ctx.move_to(ex - 5, 42)
        ctx.curve_to(ex - 3, 32, ex + sgn * 2, 26, ex + sgn * 3.5, 25)
        ctx.curve_to(ex + sgn * 5, 30, ex + 6, 36, ex + 5, 42)
        ctx.close_path()
        ctx.set_source_rgb(*rgb((250, 160, 176)))
        ctx.fill()

    # fluffy body
    _fluff(ctx, 50, 64, 28, 16, 7 + ol)
    ctx.set_source_rgb(*rgb(INK))
    ctx.fill()
    _fluff(ctx, 50, 64, 28, 16, 7)
    g = cairo.RadialGradient(42, 50, 4, 50, 64, 40)
    g.add_color_stop_rgb(0, *rgb(fur_light))
    g.add_color_stop_rgb(0.6, *rgb(fur))
    g.add_color_stop_rgb(1, *rgb(fur_dark))
    ctx.set_source(g)
    ctx.fill()
    # belly
    ctx.save()
    ctx.translate(50, 78)
    ctx.scale(1.0, 0.72)
    ctx.arc(0, 0, 16, 0, TAU)
    ctx.restore()
    ctx.set_source_rgb(*rgb(lerp(fur, (255, 250, 240), 0.65)))
    ctx.fill()

    if 'scarf' in look.outfit:
        sc = lerp(look.paint, (40, 90, 220), 0.6)
        ctx.move_to(24, 76)
        ctx.curve_to(40, 86, 60, 86, 76, 76)
        ctx.set_line_width(9 + ol * 2)
        ctx.set_source_rgb(*rgb(INK))
        ctx.stroke_preserve()
        ctx.set_line_width(9)
        ctx.set_source_rgb(*rgb(sc))
        ctx.stroke()
        ctx.move_to(66, 82)
        ctx.line_to(72, 98)
        ctx.line_to(80, 95)
        ctx.line_to(72, 80)
        ctx.close_path()
        ctx.set_line_width(ol * 2)
        ctx.set_source_rgb(*rgb(INK))
        ctx.stroke_preserve()
        ctx.set_source_rgb(*rgb(sc))
        ctx.fill()
        for sx in (34, 46, 58):
            ctx.set_source_rgba(1, 1, 1, 0.6)
            ctx.arc(sx, 80.5 + (sx - 46) ** 2 * 0.004, 1.6, 0, TAU)
            ctx.fill()

    # paws
    for px in (38, 62):
        ctx.save()
        ctx.translate(px, 93)
        ctx.scale(1.0, 0.7)
        ctx.arc(0, 0, 7.5 + ol, 0, TAU)
        ctx.set_source_rgb(*rgb(INK))
        ctx.fill()
        ctx.arc(0, 0, 7.5, 0, TAU)
        ctx.set_source_rgb(*rgb(fur_light))
        ctx.fill()
        ctx.restore()

    _face(ctx, look)

    if 'headband' in look.outfit:
        ctx.move_to(25, 42)
        ctx.curve_to(40, 36, 60, 36, 75, 42)
        ctx.set_line_width(6 + ol * 2)
        ctx.set_source_rgb(*rgb(INK))
        ctx.stroke_preserve()
        ctx.set_line_width(6)
        ctx.set_source_rgb(*rgb((226, 40, 52)))
        ctx.stroke()
        for tx, ty in ((16, 36), (14, 47)):
            ctx.move_to(25, 42)
            ctx.line_to(tx, ty)
            ctx.set_line_width(4 + ol * 2)
            ctx.set_source_rgb(*rgb(INK))
            ctx.stroke_preserve()
            ctx.set_line_width(4)
            ctx.set_source_rgb(*rgb((226, 40, 52)))
            ctx.stroke()
        ctx.arc(50, 38.6, 3.4, 0, TAU)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    if 'goggles' in look.outfit:
        ctx.move_to(24, 40)
        ctx.curve_to(40, 33, 60, 33, 76, 40)
        ctx.set_line_width(4)
        ctx.set_source_rgb(*rgb(INK))
        ctx.stroke()
        for gx in (40, 60):
            ctx.arc(gx, 36, 7.5, 0, TAU)
            ctx.set_source_rgb(*rgb(INK))
            ctx.fill()
            ctx.arc(gx, 36, 5.5, 0, TAU)
            ctx.set_source_rgb(*rgb((120, 220, 250)))
            ctx.fill()
            ctx.arc(gx - 2, 34, 1.8, 0, TAU)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
    if 'crown' in look.outfit:
        ctx.move_to(36, 32)
        ctx.line_to(34, 16)
        ctx.line_to(42, 24)
        ctx.line_to(50, 12)
        ctx.line_to(58, 24)
        ctx.line_to(66, 16)
        ctx.line_to(64, 32)
        ctx.close_path()
        ctx.set_line_width(ol * 2)
        ctx.set_source_rgb(*rgb(INK))
        ctx.stroke_preserve()
        ctx.set_source(vgrad(12, 32, [(0, (255, 240, 140)), (1, (240, 170, 30))]))
        ctx.fill()
        for jx, jc in ((42, (230, 50, 80)), (50, (60, 140, 240)), (58, (60, 200, 90))):
            ctx.arc(jx, 28, 2.2, 0, TAU)
            ctx.set_source_rgb(*rgb(jc))
            ctx.fill()
    if 'flower' in look.outfit:
        fx, fy = 72, 36
        for i in range(5):
            a = i * TAU / 5
            ctx.arc(fx + 4 * math.cos(a), fy + 4 * math.sin(a), 3.4, 0, TAU)
            ctx.set_source_rgb(*rgb(INK))
            ctx.fill()
        for i in range(5):
            a = i * TAU / 5
            ctx.arc(fx + 4 * math.cos(a), fy + 4 * math.sin(a), 2.4, 0, TAU)
            ctx.set_source_rgb(*rgb((255, 150, 190)))
            ctx.fill()
        ctx.arc(fx, fy, 2.2, 0, TAU)
        ctx.set_source_rgb(*rgb((255, 220, 80)))
        ctx.fill()
    ctx.restore()


def _face(ctx, look):
    mood = look.mood
    # cheeks
    for cx in (30, 70):
        ctx.save()
        ctx.translate(cx, 70)
        ctx.scale(1.0, 0.6)
        ctx.arc(0, 0, 6, 0, TAU)
        ctx.restore()
        ctx.set_source_rgba(1.0, 0.45, 0.55, 0.55 if mood != 'fired' else 0.8)
        ctx.fill()
    # eyes
    for ex in (39, 61):
        if look.eyes == 'closed':
            ctx.move_to(ex - 5.5, 60)
            ctx.curve_to(ex - 3, 63.5, ex + 3, 63.5, ex + 5.5, 60)
            ctx.set_line_width(2.6)
            ctx.set_source_rgb(*rgb(INK))
            ctx.stroke()
        elif look.eyes == 'smile':
            ctx.move_to(ex - 5.5, 62)
            ctx.curve_to(ex - 3, 56, ex + 3, 56, ex + 5.5, 62)
            ctx.set_line_width(2.8)
            ctx.set_source_rgb(*rgb(INK))
            ctx.stroke()
        else:
            ctx.save()
            ctx.translate(ex, 59)
            ctx.scale(0.82, 1.0)
            ctx.arc(0, 0, 7, 0, TAU)
            ctx.restore()
            ctx.set_source_rgb(*rgb(INK))
            ctx.fill()
            if mood == 'fired':
                ctx.arc(ex, 60, 3.2, 0, TAU)
                ctx.set_source_rgb(*rgb((255, 120, 60)))
                ctx.fill()
            ctx.arc(ex - 2, 56, 2.6, 0, TAU)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
            ctx.arc(ex + 2.2, 62, 1.2, 0, TAU)
            ctx.fill()
    # brows
    if mood in ('determined', 'sweat', 'fired'):
        for ex, sgn in ((39, -1), (61, 1)):
            ctx.move_to(ex - 6 * -sgn, 47 if mood != 'sweat' else 49)
            ctx.line_to(ex + 6 * -sgn, 50 if mood != 'sweat' else 47)
            ctx.set_line_width(2.6)
            ctx.set_source_rgb(*rgb(INK))
            ctx.stroke()
    # mouth
    ctx.set_line_width(2.2)
    ctx.set_source_rgb(*rgb(INK))
    if mood in ('happy', 'calm'):
        ctx.move_to(44, 69)
        ctx.curve_to(45, 72.5, 49, 72.5, 50, 69.5)
        ctx.curve_to(51, 72.5, 55, 72.5, 56, 69)
        ctx.stroke()
    elif mood == 'determined':
        ctx.move_to(45, 71)
        ctx.curve_to(48, 69.5, 52, 69.5, 55, 71)
        ctx.stroke()
    elif mood == 'sweat':
        ctx.move_to(45, 72)
        ctx.curve_to(47, 69, 49, 74, 51, 71)
        ctx.curve_to(53, 68, 54, 73, 55.5, 71.5)
        ctx.stroke()
    else:
        ctx.move_to(44, 68.5)
        ctx.line_to(56, 68.5)
        ctx.curve_to(55, 76, 45, 76, 44, 68.5)
        ctx.close_path()
        ctx.fill()
        ctx.arc(50, 73, 2.5, 0, TAU / 2)
        ctx.set_source_rgb(*rgb((240, 100, 120)))
        ctx.fill()
    # a nose
    ctx.save()
    ctx.translate(50, 65.5)
    ctx.scale(1.0, 0.7)
    ctx.arc(0, 0, 2.2, 0, TAU)
    ctx.restore()
    ctx.set_source_rgb(*rgb(INK))
    ctx.fill()
    if mood in ('sweat', 'fired'):
        ctx.move_to(78, 44)
        ctx.curve_to(74, 52, 75, 56, 78, 56)
        ctx.curve_to(81, 56, 82, 52, 78, 44)
        ctx.close_path()
        ctx.set_line_width(1.4)
        ctx.set_source_rgb(*rgb((40, 80, 160)))
        ctx.stroke_preserve()
        ctx.set_source_rgb(*rgb((150, 210, 255)))
        ctx.fill()
