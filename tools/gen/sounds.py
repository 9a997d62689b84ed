"""Sound effects, synthesised: 22050 Hz, 16-bit, mono WAV. Also the sound
list that names them."""
import io
import math
import struct
import wave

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


def tone(buf, start, dur, f0, f1=None, vol=0.5, shape='square', attack=0.004, decay=None,
         duty=0.5, vib=0.0):
    """Adds a tone to buf (a list of floats) from `start` seconds."""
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
        ph += f / RATE
        p = ph % 1.0
        if shape == 'square':
            v = 1.0 if p < duty else -1.0
        elif shape == 'tri':
            v = 4 * p - 1 if p < 0.5 else 3 - 4 * p
        else:
            v = math.sin(TAU * p)
        env = min(1.0, t / attack) if attack else 1.0
        if decay:
            env *= math.exp(-t / decay)
        # a short release so nothing clicks
        tail = (n - i) / RATE
        if tail < 0.006:
            env *= tail / 0.006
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
        buf[i0 + i] += y * vol * math.exp(-t / decay)


def wav_bytes(buf):
    peak = max(1e-9, max(abs(v) for v in buf))
    # effects peak near 60 % of full scale, a little above the music
    gain = min(1.0, 0.6 / peak)
    out = io.BytesIO()
    w = wave.open(out, 'wb')
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b''.join(struct.pack('<h', int(round(v * gain * 32767))) for v in buf))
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
    # two quick low beeps: a row is about to rise
    b = []
    tone(b, 0.0, 0.07, midi_hz(57), vol=0.35, shape='square', duty=0.5)
    tone(b, 0.11, 0.07, midi_hz(57), vol=0.35, shape='square', duty=0.5)
    return b


EFFECTS = {
    1: ('logo landing', se_logo_landing),
    2: ('start, level up', se_start),
    3: ('game laid out', se_laid_out),
    5: ('lines scored', se_lines),
    6: ('erase flash, title logo, config toggle', se_flash),
    7: ('game over', se_game_over),
    8: ('row about to rise', se_warning),
}


def make_effects():
    return {n: wav_bytes(f()) for n, (_, f) in EFFECTS.items()}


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
