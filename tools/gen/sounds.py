"""Sound effects, synthesised: 22050 Hz, 16-bit, mono WAV. Also the sound
list that names them."""
import collections
import io
import math
import struct
import wave

from sheetmap import IDS

RATE = 22050
TAU = 2 * math.pi


class Noise:
    """A fixed-seed generator, so the noise is the same on every run."""

    def __init__(self, seed=0x2545F491):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.s >> 8) / float(1 << 22) - 1.0


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# Every tone is built from its harmonics, and only those that fit well
# under half the output rate: a harmonic above it would fold back as a
# tone of another pitch (a rising sweep then sounds a falling "zip").
# Harmonics fade out between these two frequencies, so a sweep brings them
# in and takes them away smoothly.
HARMONICS_FULL = 6000.0
HARMONICS_TOP = 8500.0


def harmonic_gain(hz):
    if hz <= HARMONICS_FULL:
        return 1.0
    if hz >= HARMONICS_TOP:
        return 0.0
    return 0.5 + 0.5 * math.cos(math.pi * (hz - HARMONICS_FULL) / (HARMONICS_TOP - HARMONICS_FULL))


def pulse_wave(p, f, duty):
    """A pulse of this duty at phase p, without its offset: the sum of its
    harmonics below HARMONICS_TOP."""
    v = 0.0
    k = 1
    while k * f < HARMONICS_TOP:
        v += 4 / (k * math.pi) * math.sin(k * math.pi * duty) * harmonic_gain(k * f) * \
            math.cos(k * TAU * p - k * math.pi * duty)
        k += 1
    return v


def triangle_wave(p, f):
    """The triangle from -1 at phase 0 to 1 at phase 0.5, its odd
    harmonics below HARMONICS_TOP."""
    v = 0.0
    k = 1
    while k * f < HARMONICS_TOP:
        v -= 8 / (math.pi * k) ** 2 * harmonic_gain(k * f) * math.cos(k * TAU * p)
        k += 2
    return v


def tone(buf, start, dur, f0, f1=None, vol=0.5, shape='square', attack=0.004, decay=None,
         duty=0.5, vib=0.0, release=0.006):
    """Adds a tone to buf (a list of floats) from `start` seconds. Every
    shape swings evenly about zero: a pulse narrower than half its period
    would otherwise carry an offset of (2 * duty - 1) * vol."""
    f1 = f0 if f1 is None else f1
    n = int(dur * RATE)
    i0 = int(start * RATE)
    need = i0 + n
    if len(buf) < need:
        buf.extend([0.0] * (need - len(buf)))
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        if vib:
            f *= 1 + vib * math.sin(TAU * 6 * t)
        dt = f / RATE
        ph += dt
        p = ph % 1.0
        if shape == 'square':
            v = pulse_wave(p, f, duty)
        elif shape == 'tri':
            v = triangle_wave(p, f)
        elif shape == 'soft':
            # a round tone with a little body: fundamental, octave, twelfth
            v = (math.sin(TAU * p) + 0.3 * math.sin(2 * TAU * p) + 0.12 * math.sin(3 * TAU * p)) / 1.25
        else:
            v = math.sin(TAU * p)
        env = min(1.0, t / attack) if attack else 1.0
        if decay:
            env *= math.exp(-t / decay)
        # a short release so nothing clicks
        tail = (n - i) / RATE
        if tail < release:
            env *= tail / release
        buf[i0 + i] += v * vol * env


def noise(buf, start, dur, vol=0.4, decay=0.05, rng=None, lowpass=0.5):
    rng = rng or Noise()
    n = int(dur * RATE)
    i0 = int(start * RATE)
    if len(buf) < i0 + n:
        buf.extend([0.0] * (i0 + n - len(buf)))
    y = 0.0
    for i in range(n):
        t = i / RATE
        y += lowpass * (rng.next() - y)
        # a 2 ms swell, so the burst does not start on a jump
        buf[i0 + i] += y * vol * math.exp(-t / decay) * min(1.0, t / 0.002)


# Effects share the mixer with the music and with each other. Each is
# brought to one loudness (K-weighted, as both speakers hear it, over the
# time it sounds) and its peaks held under EFFECT_PEAK by a short limiter,
# so four of them at their peaks over the loudest music stay below -1 dBFS.
# The warning comes back every few seconds in play and sits a little above
# the play music; the others a little below it.
EFFECT_PEAK = 0.155
EFFECT_LOUDNESS = -23.5
WARNING_LOUDNESS = -22.3
LIMIT_HOLD = int(0.004 * RATE)  # the limiter's gain moves over 2 * 4 ms


def dc_blocked(buf):
    """A gentle high-pass (about 18 Hz) with the tail it rings out in:
    whatever offset the envelopes leave is taken out without a step."""
    r = 1.0 - TAU * 18.0 / RATE
    out = []
    x1 = y = 0.0
    for x in buf + [0.0] * int(0.05 * RATE):
        y = x - x1 + r * y
        x1 = x
        out.append(y)
    return out


def biquad(buf, b, a):
    b0, b1, b2 = (v / a[0] for v in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in buf:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def loudness(buf):
    """K-weighted loudness of a mono effect played on both speakers, over
    the span from its first to its last sample above -60 dB of its peak
    (the data tests measure the mixer's output the same way)."""
    floor = max(abs(v) for v in buf) / 1000  # -60 dB below its peak
    live = [i for i, v in enumerate(buf) if abs(v) > floor]
    buf = buf[live[0]:live[-1] + 1]
    # high shelf, +4 dB above about 1.7 kHz
    g, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    big_a = 10 ** (g / 40)
    w = TAU * fc / RATE
    c = math.cos(w)
    s2 = 2 * math.sqrt(big_a) * math.sin(w) / (2 * q)
    buf = biquad(buf,
                 [big_a * ((big_a + 1) + (big_a - 1) * c + s2),
                  -2 * big_a * ((big_a - 1) + (big_a + 1) * c),
                  big_a * ((big_a + 1) + (big_a - 1) * c - s2)],
                 [(big_a + 1) - (big_a - 1) * c + s2,
                  2 * ((big_a - 1) - (big_a + 1) * c),
                  (big_a + 1) - (big_a - 1) * c - s2])
    # high-pass at about 38 Hz
    q, fc = 0.5003270373253953, 38.13547087613982
    w = TAU * fc / RATE
    c = math.cos(w)
    al = math.sin(w) / (2 * q)
    buf = biquad(buf, [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + al, -2 * c, 1 - al])
    ms = sum(v * v for v in buf) / len(buf)
    return -0.691 + 10 * math.log10(2 * ms)


def limited(buf, peak):
    """buf with its peaks brought down to `peak`: the gain each sample
    needs, its minimum over +-LIMIT_HOLD, then averaged over the same
    window, so it stays under what every sample needs and moves smoothly."""
    need = [min(1.0, peak / abs(v)) if v else 1.0 for v in buf]
    n = len(need)
    # sliding minimum (a queue of indices whose values rise)
    held = [1.0] * n
    q = collections.deque()
    for i in range(n + LIMIT_HOLD):
        if i < n:
            while q and need[q[-1]] >= need[i]:
                q.pop()
            q.append(i)
        j = i - LIMIT_HOLD
        if j >= 0:
            while q[0] < j - LIMIT_HOLD:
                q.popleft()
            held[j] = need[q[0]]
    # past either end the window repeats the end's value, which is still
    # no more than any sample within reach of that end needs
    def at(k):
        return held[min(max(k, 0), n - 1)]

    width = 2 * LIMIT_HOLD + 1
    run = sum(at(k) for k in range(-LIMIT_HOLD - 1, LIMIT_HOLD))
    out = []
    for i in range(n):
        run += at(i + LIMIT_HOLD) - at(i - LIMIT_HOLD - 1)
        out.append(buf[i] * min(1.0, run / width))
    return out


def band_limited(buf):
    """The whole effect through a steep low-pass (four Butterworth sections,
    eighth order, at 7.5 kHz), which takes what noise bursts and quick
    envelopes carry up there: nothing near half the rate is left to fold
    back."""
    fc = 7500.0
    w = TAU * fc / RATE
    c = math.cos(w)
    for q in (0.50979558, 0.60134489, 0.89997622, 2.56291545):
        al = math.sin(w) / (2 * q)
        buf = biquad(buf, [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + al, -2 * c, 1 - al])
    return buf


def levelled(buf, target):
    buf = band_limited(dc_blocked(buf))
    for _ in range(4):
        # limiting takes a little loudness away: aim again
        gain = 10 ** ((target - loudness(buf)) / 20)
        buf = limited([v * gain for v in buf], EFFECT_PEAK)
    return buf


def wav_bytes(buf):
    pcm = [int(round(v * 32767)) for v in buf]
    while pcm and pcm[-1] == 0:
        pcm.pop()  # the high-pass's tail, once it has rung down to nothing
    out = io.BytesIO()
    w = wave.open(out, 'wb')
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b''.join(struct.pack('<h', v) for v in pcm))
    w.close()
    return out.getvalue()


def se_logo_landing():
    # a soft thump and a bright chime as the logo lands
    b = []
    tone(b, 0.0, 0.22, 180, 55, 0.7, 'sine', decay=0.08)
    noise(b, 0.0, 0.08, 0.25, 0.02)
    for k, m in enumerate((84, 88, 91, 96)):
        tone(b, 0.05 + 0.045 * k, 0.35, midi_hz(m), vol=0.16, shape='sine', decay=0.12)
    return b


def se_start():
    # rising major arpeggio: here we go / level up
    b = []
    for k, m in enumerate((72, 76, 79, 84, 88)):
        tone(b, 0.055 * k, 0.22, midi_hz(m), vol=0.22, shape='square', duty=0.25, decay=0.09)
    tone(b, 0.28, 0.3, midi_hz(91), vol=0.12, shape='sine', decay=0.1, vib=0.01)
    return b


def se_laid_out():
    # blocks drop into place: a rising whoosh with three soft pops
    b = []
    noise(b, 0.0, 0.3, 0.22, 0.12, Noise(7), lowpass=0.15)
    for k, m in enumerate((60, 67, 72)):
        tone(b, 0.06 + 0.07 * k, 0.1, midi_hz(m) * 1.5, midi_hz(m), 0.3, 'tri', decay=0.04)
    return b


def se_lines():
    # a happy two-bell ding when lines are found
    b = []
    tone(b, 0.0, 0.35, midi_hz(88), vol=0.3, shape='sine', decay=0.12)
    tone(b, 0.0, 0.35, midi_hz(100), vol=0.08, shape='sine', decay=0.06)
    tone(b, 0.08, 0.4, midi_hz(95), vol=0.3, shape='sine', decay=0.14)
    tone(b, 0.08, 0.2, midi_hz(95), vol=0.06, shape='square', duty=0.125, decay=0.05)
    return b


def se_flash():
    # a short bright pip: erase flash, logo bounce and config toggle
    b = []
    tone(b, 0.0, 0.09, midi_hz(96), midi_hz(103), 0.3, 'square', duty=0.25, decay=0.03)
    return b


def se_game_over():
    # a sad falling figure in C minor, ending low
    b = []
    for k, (m, d) in enumerate(((67, 0.22), (63, 0.22), (60, 0.22), (55, 0.7))):
        t = sum(x[1] for x in ((67, 0.22), (63, 0.22), (60, 0.22))[:k])
        tone(b, t, d + 0.1, midi_hz(m), vol=0.25, shape='square', duty=0.5 if k < 3 else 0.25,
             decay=0.18 if k < 3 else 0.4, vib=0.006 if k == 3 else 0.0)
        tone(b, t, d + 0.1, midi_hz(m - 12), vol=0.2, shape='tri', decay=0.3)
    return b


def se_warning():
    # two quick round beeps: a row is about to rise. Soft-edged and only a
    # little above the music, since it comes back every few seconds.
    b = []
    for start in (0.0, 0.12):
        tone(b, start, 0.09, midi_hz(69), vol=0.5, shape='soft', attack=0.012, release=0.025)
    return b


WARNING = IDS.SeRiseWarning
EFFECTS = {
    IDS.SeLogoLanding: ('logo landing', se_logo_landing),
    IDS.SeArpeggio: ('start, level up', se_start),
    IDS.SeLaidOut: ('game laid out', se_laid_out),
    IDS.SeDing: ('lines scored', se_lines),
    IDS.SePip: ('erase flash, title logo, config toggle', se_flash),
    IDS.SeGameOver: ('game over', se_game_over),
    IDS.SeRiseWarning: ('row about to rise', se_warning),
}


def make_effects():
    return {n: wav_bytes(levelled(f(), WARNING_LOUDNESS if n == WARNING else EFFECT_LOUDNESS))
            for n, (_, f) in EFFECTS.items()}


def sound_list(track_names):
    lines = [
        '# Brushwag sound list, written by tools/gen/generate.py.',
        '# Each line: kind (M music, S effect), a three-digit number, one space,',
        '# then the file name relative to the game\'s working directory.',
        '# Lines starting with "#" or a space are comments.',
        '#',
        '# music tracks',
    ]
    for n, (name, what) in sorted(track_names.items()):
        lines.append('# %d: %s' % (n, what))
    for n, (name, what) in sorted(track_names.items()):
        lines.append('M%03d %s' % (n, name))
    lines.append('# sound effects')
    for n, (what, _) in sorted(EFFECTS.items()):
        lines.append('# %d: %s' % (n, what))
    for n in sorted(EFFECTS):
        lines.append('S%03d sound/se%02d.wav' % (n, n))
    return '\n'.join(lines) + '\n'
