"""Our own round stroke font, so the letters never depend on installed fonts.

Each glyph lives in a box `width` units wide and 6 units high (y down) and is
a list of strokes; a stroke is a list of points and arcs. Cairo strokes them
with round caps, which gives the soft, bubbly letters of the game.
"""
import math

# ('arc', cx, cy, rx, ry, a0, a1): degrees, 0 = right, 90 = down.


def _arc(cx, cy, rx, ry, a0, a1):
    return ('arc', cx, cy, rx, ry, a0, a1)


def _ellipse(cx, cy, rx, ry):
    return [_arc(cx, cy, rx, ry, -90, 270)]


GLYPHS = {
    'A': (4, [[(0, 6), (0, 2), _arc(2, 2, 2, 2, 180, 360), (4, 6)], [(0, 3.7), (4, 3.7)]]),
    'B': (4, [[(0, 0), (0, 6)],
              [(0, 0), (2.4, 0), _arc(2.4, 1.45, 1.45, 1.45, -90, 90), (0, 2.9)],
              [(0, 2.9), (2.5, 2.9), _arc(2.5, 4.45, 1.5, 1.55, -90, 90), (0, 6)]]),
    'C': (4, [[_arc(2, 3, 2, 3, -40, -320)]]),
    'D': (4, [[(0, 0), (0, 6)], [(0, 0), (1.2, 0), _arc(1.2, 3, 2.8, 3, -90, 90), (0, 6)]]),
    'E': (3.6, [[(3.6, 0), (0, 0), (0, 6), (3.6, 6)], [(0, 3), (2.9, 3)]]),
    'F': (3.6, [[(3.6, 0), (0, 0), (0, 6)], [(0, 3), (2.9, 3)]]),
    'G': (4, [[_arc(2, 3, 2, 3, -45, -360), (2.2, 3)]]),
    'H': (4, [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]]),
    'I': (2, [[(0, 0), (2, 0)], [(1, 0), (1, 6)], [(0, 6), (2, 6)]]),
    'J': (3.5, [[(3.5, 0), (3.5, 4.3), _arc(1.75, 4.3, 1.75, 1.7, 0, 180)]]),
    'K': (4, [[(0, 0), (0, 6)], [(4, 0), (0, 3.6)], [(1.4, 2.5), (4, 6)]]),
    'L': (3.6, [[(0, 0), (0, 6), (3.6, 6)]]),
    'M': (5, [[(0, 6), (0, 0), (2.5, 3.6), (5, 0), (5, 6)]]),
    'N': (4, [[(0, 6), (0, 0), (4, 6), (4, 0)]]),
    'O': (4.4, [_ellipse(2.2, 3, 2.2, 3)]),
    'P': (4, [[(0, 6), (0, 0), (2.4, 0), _arc(2.4, 1.6, 1.6, 1.6, -90, 90), (0, 3.2)]]),
    'Q': (4.4, [_ellipse(2.2, 3, 2.2, 3), [(2.8, 4.4), (4.4, 6.2)]]),
    'R': (4, [[(0, 6), (0, 0), (2.4, 0), _arc(2.4, 1.6, 1.6, 1.6, -90, 90), (0, 3.2)],
              [(2.1, 3.2), (4, 6)]]),
    'S': (4, [[_arc(2, 1.5, 1.9, 1.5, -25, -270), _arc(2, 4.5, 2, 1.5, -90, 155)]]),
    'T': (4, [[(0, 0), (4, 0)], [(2, 0), (2, 6)]]),
    'U': (4, [[(0, 0), (0, 4), _arc(2, 4, 2, 2, 180, 0), (4, 0)]]),
    'V': (4, [[(0, 0), (2, 6), (4, 0)]]),
    'W': (5.4, [[(0, 0), (1.3, 6), (2.7, 2), (4.1, 6), (5.4, 0)]]),
    'X': (4, [[(0, 0), (4, 6)], [(4, 0), (0, 6)]]),
    'Y': (4, [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]]),
    'Z': (4, [[(0, 0), (4, 0), (0, 6), (4, 6)]]),
    '!': (0.6, [[(0.3, 0), (0.3, 3.9)], [(0.3, 5.9), (0.3, 6)]]),
    ':': (0.6, [[(0.3, 1.9), (0.3, 2.0)], [(0.3, 5.0), (0.3, 5.1)]]),
    '-': (2.4, [[(0, 3), (2.4, 3)]]),
    '.': (0.6, [[(0.3, 5.9), (0.3, 6)]]),
    ' ': (2.0, []),
    '0': (4, [_ellipse(2, 3, 2, 3)]),
    '1': (4, [[(0.9, 1.2), (2.2, 0), (2.2, 6)], [(0.8, 6), (3.6, 6)]]),
    '2': (4, [[_arc(2, 1.8, 1.9, 1.8, -170, 25), (0, 6), (4, 6)]]),
    '3': (4, [[_arc(2, 1.5, 1.8, 1.5, -160, 90), _arc(2, 4.5, 2, 1.5, -90, 160)]]),
    '4': (4, [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]]),
    '5': (4, [[(3.8, 0), (0.5, 0), (0.3, 2.7), _arc(2, 4.1, 2, 1.9, -130, 140)]]),
    '6': (4, [_ellipse(2, 4.1, 2, 1.9), [_arc(4.3, 4.1, 4.3, 4.1, 250, 180)]]),
    '7': (4, [[(0, 0), (4, 0), (1.6, 6)]]),
    '8': (4, [_ellipse(2, 1.5, 1.7, 1.5), _ellipse(2, 4.4, 2, 1.6)]),
}


def _mirror(strokes, w):
    out = []
    for s in strokes:
        ns = []
        for p in s:
            if p[0] == 'arc':
                _, cx, cy, rx, ry, a0, a1 = p
                ns.append(_arc(w - cx, 6 - cy, rx, ry, a0 + 180, a1 + 180))
            else:
                ns.append((w - p[0], 6 - p[1]))
        out.append(ns)
    return out


GLYPHS['9'] = (4, _mirror(GLYPHS['6'][1], 4))

GAP = 1.5  # units between letters


def _points(stroke):
    pts = []
    for p in stroke:
        if p[0] == 'arc':
            _, cx, cy, rx, ry, a0, a1 = p
            n = max(8, int(abs(a1 - a0) / 10))
            for i in range(n + 1):
                a = math.radians(a0 + (a1 - a0) * i / n)
                pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
        else:
            pts.append(p)
    return pts


def text_units(text):
    """Width of the text in font units."""
    w = 0.0
    for i, ch in enumerate(text):
        w += GLYPHS[ch][0]
        if i:
            w += GAP
    return w


def text_path(ctx, text, x, y, sx, sy=None, gap=GAP):
    """Adds the strokes of `text` to the cairo path; (x, y) is the top-left
    of the glyph boxes, sx and sy are pixels per unit."""
    if sy is None:
        sy = sx
    cx = x
    for ch in text:
        w, strokes = GLYPHS[ch]
        for s in strokes:
            pts = _points(s)
            ctx.move_to(cx + pts[0][0] * sx, y + pts[0][1] * sy)
            for px, py in pts[1:]:
                ctx.line_to(cx + px * sx, y + py * sy)
        cx += (w + gap) * sx


def glyph_width(ch):
    return GLYPHS[ch][0]
