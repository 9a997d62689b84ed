"""The three music tracks, composed here as 4-channel tracker modules
(.mod): a few tiny synthesised 8-bit samples and pattern data, so the
files stay small and cheap to play.

Channels: 0 lead, 1 bass, 2 drums, 3 chords as fast arpeggios. One bar is
16 rows; a pattern holds four bars.

Where each channel sits between the speakers is set by the module itself
(PAN below), not left to the player: players put the four channels of a
module on alternate sides, left, right, right, left, which leaves the
bass and drums on one side and lead and chords on the other. On
headphones that sounds one-sided, and it makes one side louder.
"""
import math
import struct

from sheetmap import IDS
from sounds import Noise

TAU = 2 * math.pi

# ProTracker periods, finetune 0, C-1 to B-3
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]

NAMES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}

# samples: (name, data, loop start in bytes or None for a one-shot); the
# MIDI note that period index 0 plays
LEAD, SOFTLEAD, BASS, CHORD, KICK, SNARE, HAT, BELL = range(1, 9)
BASE_NOTE = {LEAD: 60, SOFTLEAD: 60, BASS: 36, CHORD: 48, BELL: 60}
DRUM_INDEX = 12  # C-2: drums play at the rate they were made for
DRUM_RATE = 8287
BASS_RELEASE = 0x6  # volume slide down per tick on a bass note's last row


def midi(name):
    """'C5', 'Eb4', 'F#3' -> MIDI number."""
    n = NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in '#b':
        n += 1 if rest[0] == '#' else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + n


# All the music at this fraction of what the samples below are drawn at:
# the loudest track then peaks near a quarter of full scale, which leaves
# room for four effects on top (tools/gen/sounds.py). With bass and drums
# in the middle (PAN) their peaks meet in both channels, so this is a
# little lower than when each sat on one side.
LEVEL = 0.65


def _clip8(v):
    return max(-127, min(127, int(round(v * LEVEL))))


def _even(wave):
    """A looped wave that starts on zero and averages zero: a note starts
    without a jump even where the mixer has no time to soften it, and the
    music carries no offset."""
    mean = sum(wave) / len(wave)
    return [v - mean for v in wave]


def _looped(wave, cycles):
    """A looped wave after `cycles` periods of it swelling up from silence:
    the loop holds the tone, the swell starts every note softly. A note
    that begins on the first sample of one of the mixer's buffers gets no
    ramp from the mixer (measured: it starts part-way into its first
    cycle), so the sample itself has to begin quietly."""
    n = len(wave) * cycles
    swell = [v * i / n for i, v in enumerate(wave * cycles)]
    return [_clip8(v) for v in swell + wave], n


def _fade_in(data, n):
    # one-shot drums start from silence
    return [v * min(1.0, i / n) for i, v in enumerate(data)]


def make_samples():
    s = {}
    s[LEAD] = ('lead', *_looped(_even([0, 60, 84, 88, 88, 88, 84, 60,
                                       0, -60, -84, -88, -88, -88, -84, -60]), 4))
    # a narrow pulse, its short high part balanced by a longer low one
    s[SOFTLEAD] = ('pulse', *_looped(_even([0, 60, 90, 90, 60, 0, -24, -32, -34,
                                            -34, -34, -34, -34, -34, -32, -24]), 4))
    # the triangle from its rising zero crossing
    s[BASS] = ('bass', *_looped([110 * (4 * j / 64 - 1 if j < 32 else 3 - 4 * j / 64)
                                 for j in ((i + 16) % 64 for i in range(64))], 2))
    s[CHORD] = ('chord', *_looped(_even([0] + [40] + [56] * 13 + [40] + [0] + [-40] + [-56] * 13 + [-40]), 3))
    kick = []
    ph = 0.0
    for i in range(int(0.2 * DRUM_RATE)):
        t = i / DRUM_RATE
        f = 45 + 130 * math.exp(-t / 0.03)
        ph += f / DRUM_RATE
        kick.append(120 * math.sin(TAU * ph) * math.exp(-t / 0.07))
    s[KICK] = ('kick', [_clip8(v) for v in _fade_in(kick, 6)], None)
    rng = Noise(1234)
    snare = []
    for i in range(int(0.18 * DRUM_RATE)):
        t = i / DRUM_RATE
        v = 80 * rng.next() * math.exp(-t / 0.05) + 60 * math.sin(TAU * 185 * t) * math.exp(-t / 0.025)
        snare.append(v)
    s[SNARE] = ('snare', [_clip8(v) for v in _fade_in(snare, 8)], None)
    rng = Noise(99)
    hat = []
    prev = 0.0
    for i in range(int(0.05 * DRUM_RATE)):
        t = i / DRUM_RATE
        n = rng.next()
        hat.append(90 * (n - prev) * 0.5 * math.exp(-t / 0.012))
        prev = n
    s[HAT] = ('hat', [_clip8(v) for v in _fade_in(hat, 4)], None)
    s[BELL] = ('bell', *_looped([92 * math.sin(TAU * i / 16) + 26 * math.sin(2 * TAU * i / 16)
                                 for i in range(16)], 4))
    return s


class Pattern:
    def __init__(self):
        self.cells = [[(0, 0, 0, 0) for _ in range(4)] for _ in range(64)]

    def put(self, row, ch, sample=0, note=None, eff=0, par=0):
        period = 0
        if note is not None:
            idx = note if sample in (KICK, SNARE, HAT) else note - BASE_NOTE[sample]
            if not 0 <= idx < len(PERIODS):
                raise ValueError('note out of range: %r on sample %d' % (note, sample))
            period = PERIODS[idx]
        self.cells[row][ch] = (sample, period, eff, par)

    def effect(self, row, ch, eff, par):
        s, p, _, _ = self.cells[row][ch]
        self.cells[row][ch] = (s, p, eff, par)

    def data(self):
        out = bytearray()
        for row in self.cells:
            for sample, period, eff, par in row:
                out += bytes([(sample & 0xF0) | (period >> 8), period & 0xFF,
                              ((sample & 0x0F) << 4) | eff, par])
        return bytes(out)


CHORDS = {'': (4, 7), 'm': (3, 7), '7': (4, 10), 'sus': (5, 7)}


def chord(sym):
    """'Am' -> (root MIDI note in the octave from C4 downwards, intervals)."""
    root = sym[0]
    rest = sym[1:]
    n = NAMES[root]
    if rest[:1] in ('#', 'b'):
        n += 1 if rest[0] == '#' else -1
        rest = rest[1:]
    return n % 12, CHORDS[rest]


def fill_section(p, style, chords, melody):
    """Writes four bars: chords is four chord names, melody four bars of
    eight tokens (a note, '-' to hold, '.' for silence)."""
    lead = style['lead']
    bars = [b.split() for b in melody.split('|') if b.strip()] if melody else []
    for bar in range(4):
        root, iv = chord(chords[bar])
        base = 16 * bar
        # bass
        offs = [off for off, _ in style['bass']]
        for off, semis in style['bass']:
            note = 36 + root + semis
            if note < 36:
                note += 12
            p.put(base + off, 1, BASS, note, 0xC, style['bass_vol'])
            # The row before the next note fades this one out: a note
            # restarted on the first sample of a mixing buffer gets no
            # smoothing from the mixer, and would jump from wherever the
            # old note stood.
            nxt = min([o for o in offs if o > off] + [16])
            if nxt - off > 1:
                p.put(base + nxt - 1, 1, 0, None, 0xA, BASS_RELEASE)
        # chords: the arpeggio effect runs on every row of the bar
        croot = 55 + (root - 7) % 12
        for r in range(16):
            if r % style['chord_every'] == 0:
                p.put(base + r, 3, CHORD, croot, 0x0, (iv[0] << 4) | iv[1])
                p.effect(base + r, 3, 0x0, (iv[0] << 4) | iv[1])
            else:
                p.put(base + r, 3, 0, None, 0x0, (iv[0] << 4) | iv[1])
        for r in range(0, 16, style['chord_every']):
            p.cells[base + r][3] = (CHORD, p.cells[base + r][3][1], 0x0, (iv[0] << 4) | iv[1])
        # chord volume: set with each new note through the sample's volume
        # (the arpeggio occupies the effect column)
        # drums
        for off, inst, vol in style['drums']:
            p.put(base + off, 2, inst, DRUM_INDEX, 0xC, vol)
        # melody, two rows per token
        if bar < len(bars):
            toks = bars[bar]
            if len(toks) != 8:
                raise ValueError('bar needs 8 tokens: %r' % toks)
            for k, tok in enumerate(toks):
                r = base + 2 * k
                if tok == '-':
                    for rr in (r, r + 1):
                        if style['lead_decay']:
                            p.put(rr, 0, 0, None, 0xA, style['lead_decay'])
                    continue
                if tok == '.':
                    # a quick fade rather than a cut to nothing
                    p.put(r, 0, 0, None, 0xA, 0xF)
                    continue
                p.put(r, 0, lead, midi(tok), 0xC, style['lead_vol'])
                if style['lead_decay']:
                    p.put(r + 1, 0, 0, None, 0xA, style['lead_decay'])


# Pan positions (0 left, 128 centre, 255 right) set at the start of every
# track: bass and drums in the middle, the chords 70/30 to the right and
# the lead, the louder of the two, 60/40 to the left. So each ear hears
# every part, and both sides carry the same weight (within half a dB in
# the game's mixer, where the alternate sides gave the right side 3 dB
# more in play).
PAN = {0: 104, 1: 128, 2: 128, 3: 178}
PAN_EFFECT = 0x8
# Effects that must stay where they are: a note's volume, the tempo, a
# jump or a break. The pan takes the first row of a channel without one.
KEEP = (0xC, 0xF, 0xB, 0xD)


def set_pans(pat, pans):
    for ch, pan in sorted(pans.items()):
        for row in range(64):
            s, per, e, par = pat.cells[row][ch]
            if e not in KEEP:
                pat.cells[row][ch] = (s, per, PAN_EFFECT, pan)
                break
        else:
            raise ValueError('no row to set the pan of channel %d' % ch)


def module(title, bpm, sections, orders, loop_to=None, samples=None, pans=None):
    """Builds the .mod bytes. With loop_to, the last order's last row
    jumps back to that order, so a looping track never stops."""
    samples = samples or make_samples()
    pats = []
    for style, chords, melody in sections:
        p = Pattern()
        fill_section(p, style, chords, melody)
        pats.append(p)
    # tempo on the first row of the first pattern played
    first = pats[orders[0]]
    s, per, e, par = first.cells[0][1]
    first.cells[0][1] = (s, per, 0xF, bpm)
    # The pans once, at the very start: they hold until the track is over,
    # and a track played again starts here again.
    set_pans(first, PAN if pans is None else pans)
    if loop_to is not None:
        last = pats[orders[-1]]
        s, per, e, par = last.cells[63][2]
        last.cells[63][2] = (s, per, 0xB, loop_to)

    head = bytearray(title.encode('ascii')[:20].ljust(20, b'\0'))
    for n in range(1, 32):
        if n in samples:
            name, data, loop = samples[n]
            if len(data) % 2:
                data = data + [0]
            words = len(data) // 2
            # the tempo command takes the bass's first volume command, so the
            # bass's own volume is its sample default
            vol = {CHORD: 22, BELL: 48, BASS: 44}.get(n, 64)
            head += name.encode('ascii').ljust(22, b'\0')
            if loop is None:
                head += struct.pack('>HBBHH', words, 0, vol, 0, 1)
            else:
                head += struct.pack('>HBBHH', words, 0, vol, loop // 2, words - loop // 2)
        else:
            head += b'\0' * 22 + struct.pack('>HBBHH', 0, 0, 0, 0, 1)
    head += bytes([len(orders), 127])
    head += bytes(orders + [0] * (128 - len(orders)))
    head += b'M.K.'
    body = b''.join(p.data() for p in pats)
    sdata = bytearray()
    for n in range(1, 32):
        if n in samples:
            data = samples[n][1]
            if len(data) % 2:
                data = data + [0]
            sdata += bytes((v + 256) % 256 for v in data)
    return bytes(head) + body + bytes(sdata)


# ------------------------------------------------------------ the tunes

BOUNCE = [(0, 0), (4, 12), (6, 0), (8, 7), (12, 12), (14, 7)]
DRIVE = [(r, 0 if r % 4 == 0 else 12) for r in range(0, 16, 2)]
SLOW = [(0, 0), (8, 7), (12, 12)]

T_DRUMS = [(0, KICK, 48), (4, SNARE, 40), (8, KICK, 48), (12, SNARE, 40),
           (2, HAT, 20), (6, HAT, 20), (10, HAT, 20), (14, HAT, 20)]
T_INTRO = [(0, KICK, 44), (8, KICK, 44), (4, HAT, 18), (12, HAT, 18)]
P_DRUMS = [(0, KICK, 52), (4, SNARE, 44), (7, KICK, 40), (8, KICK, 52), (12, SNARE, 44),
           (14, SNARE, 24)] + [(r, HAT, 18) for r in (2, 6, 10)]
P_INTRO = [(0, KICK, 52), (8, KICK, 52), (4, HAT, 22), (12, HAT, 22), (10, HAT, 14)]
G_DRUMS = [(0, KICK, 36), (8, SNARE, 22)]

TITLE_STYLE = dict(lead=LEAD, lead_vol=40, lead_decay=0x01, bass=BOUNCE, bass_vol=44,
                   chord_every=4, drums=T_DRUMS)
TITLE_INTRO = dict(TITLE_STYLE, drums=T_INTRO)
PLAY_STYLE = dict(lead=SOFTLEAD, lead_vol=38, lead_decay=0x01, bass=DRIVE, bass_vol=46,
                  chord_every=2, drums=P_DRUMS)
PLAY_INTRO = dict(PLAY_STYLE, drums=P_INTRO)
OVER_STYLE = dict(lead=BELL, lead_vol=44, lead_decay=0x01, bass=SLOW, bass_vol=40,
                  chord_every=8, drums=G_DRUMS)


def title_track():
    # C major, bouncy, 125 bpm
    a_mel = 'E5 - G5 - C6 - B5 A5 | A5 - E5 - C5 - E5 - | F5 - A5 - C6 - A5 G5 | G5 - - - D5 E5 F5 G5'
    b_mel = 'A5 - G5 A5 C6 - A5 - | B5 - A5 B5 D6 - B5 - | G5 - E5 G5 B5 - G5 - | A5 - - - E5 - G5 -'
    a2_mel = 'E5 - G5 - C6 - B5 A5 | A5 - E5 - C5 - E5 - | D5 - F5 - A5 - G5 F5 | E5 - D5 - C5 - - -'
    c_mel = 'C5 - E5 - A5 - - - | A5 - G5 - F5 - - - | E5 - G5 - C6 - - - | B5 - - - G5 - - -'
    sections = [
        (TITLE_INTRO, ['C', 'Am', 'F', 'G'], ''),
        (TITLE_STYLE, ['C', 'Am', 'F', 'G'], a_mel),
        (TITLE_STYLE, ['F', 'G', 'Em', 'Am'], b_mel),
        (TITLE_STYLE, ['C', 'Am', 'Dm', 'C'], a2_mel),
        (TITLE_STYLE, ['Am', 'F', 'C', 'G'], c_mel),
        (TITLE_STYLE, ['C', 'Am', 'Dm', 'G'], a2_mel.replace('C5 - - -', 'B4 - D5 -')),
    ]
    return module('brushwag title', 125, sections, [0, 1, 2, 3, 4, 2, 5], loop_to=1)


def play_track():
    # A minor, driving, 150 bpm
    a_mel = 'A5 - C6 - B5 A5 E5 - | F5 - A5 - G5 F5 C5 - | E5 - G5 - C6 - B5 G5 | G5 - A5 - B5 - - -'
    b_mel = 'A5 - - C6 B5 - A5 G5 | G5 - - B5 A5 - G5 E5 | E5 - G5 E5 B5 - A5 G5 | A5 - - - - - . .'
    c_mel = 'D5 F5 A5 - D5 F5 A5 - | E5 G5 B5 - E5 G5 B5 - | F5 A5 C6 - F5 A5 C6 - | B5 - D6 - C6 - B5 -'
    d_mel = 'E6 - - - D6 - C6 - | C6 - - - B5 - A5 - | G5 - - - E5 - G5 - | B5 - - - - - . .'
    sections = [
        (PLAY_INTRO, ['Am', 'F', 'C', 'G'], ''),
        (PLAY_STYLE, ['Am', 'F', 'C', 'G'], a_mel),
        (PLAY_STYLE, ['F', 'G', 'Em', 'Am'], b_mel),
        (PLAY_STYLE, ['Dm', 'Em', 'F', 'G'], c_mel),
        (PLAY_STYLE, ['Am', 'F', 'C', 'G'], d_mel),
        (PLAY_STYLE, ['F', 'G', 'Esus', 'E'], b_mel.replace('A5 - - - - - . .', 'G#5 - - - B5 - - -')),
    ]
    return module('brushwag play', 150, sections, [0, 1, 2, 1, 3, 4, 2, 5], loop_to=1)


def over_track():
    # C minor, slow and gentle, 100 bpm, ends by itself
    m0 = 'G5 - - - Eb5 - - - | C5 - - - Eb5 - D5 C5 | C5 - F5 - Ab5 - G5 F5 | D5 - - - - - - -'
    m1 = 'G5 - - - G5 - Ab5 G5 | F5 - - - Eb5 - C5 - | D5 - F5 - Bb5 - Ab5 - | G5 - - - - - - -'
    m2 = 'C6 - - - Bb5 - Ab5 - | D6 - - - C6 - Bb5 - | Bb5 - - - G5 - D5 - | Eb5 - - - - - - -'
    m3 = 'Ab5 - G5 - F5 - Eb5 - | D5 - - - B4 - D5 - | C5 - - - - - - - | - - - - . . . .'
    sections = [
        (OVER_STYLE, ['Cm', 'Ab', 'Fm', 'G'], m0),
        (OVER_STYLE, ['Cm', 'Ab', 'Bb', 'Eb'], m1),
        (OVER_STYLE, ['Ab', 'Bb', 'Gm', 'Cm'], m2),
        (OVER_STYLE, ['Fm', 'G', 'Cm', 'Cm'], m3),
    ]
    return module('brushwag game over', 100, sections, [0, 1, 2, 3])


TRACK_NAMES = {
    IDS.MusicGameOver: ('music/bgm%02d.mod' % IDS.MusicGameOver, 'game over, played once'),
    IDS.MusicTitle: ('music/bgm%02d.mod' % IDS.MusicTitle, 'title, loops'),
    IDS.MusicPlay: ('music/bgm%02d.mod' % IDS.MusicPlay, 'play, loops'),
}


def make_tracks():
    return {IDS.MusicGameOver: over_track(), IDS.MusicTitle: title_track(), IDS.MusicPlay: play_track()}
