#!/usr/bin/env python3
"""Synthesise every sound and music loop of Slap Duel into resources/Audio/.

    python3 tools/audio/generate_sounds.py

Pure synthesis (numpy + wave): no samples. Output: 16-bit PCM mono WAV at
22050 Hz, peaks normalised to about -3 dBFS. Music loops are rendered
circularly (note tails wrap round to the start), so the last sample joins
the first one without a click. Fixed random seeds keep the files identical
between runs.
"""
import math
import os
import sys
import wave
from pathlib import Path

try:
    import numpy as np
except ImportError:
    if os.path.exists('/usr/bin/python3') and sys.executable != '/usr/bin/python3':
        os.execv('/usr/bin/python3', ['/usr/bin/python3', __file__] + sys.argv[1:])
    raise

SR = 22050
OUT = Path(__file__).resolve().parents[2] / 'resources' / 'Audio'
PEAK = 10 ** (-3 / 20)


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def t_axis(dur):
    return np.arange(int(dur * SR)) / SR


def env_adsr(n, a=0.005, d=0.1, s=0.6, r=0.1, hold=None):
    """ADSR envelope of n samples; hold = seconds before release starts."""
    a_n, d_n, r_n = int(a * SR), int(d * SR), int(r * SR)
    hold_n = n - r_n if hold is None else int(hold * SR)
    e = np.zeros(n)
    idx = np.arange(n)
    e = np.where(idx < a_n, idx / max(a_n, 1), 1.0)
    dec = (idx >= a_n) & (idx < a_n + d_n)
    e = np.where(dec, 1 - (1 - s) * (idx - a_n) / max(d_n, 1), e)
    e = np.where((idx >= a_n + d_n), s, e)
    rel = idx >= hold_n
    lvl = e[min(hold_n, n - 1)] if n else 0
    e = np.where(rel, lvl * np.clip(1 - (idx - hold_n) / max(r_n, 1), 0, 1), e)
    return e


def env_exp(n, tau, a=0.002):
    idx = np.arange(n) / SR
    e = np.exp(-idx / tau)
    a_n = max(int(a * SR), 1)
    e[:a_n] *= np.linspace(0, 1, a_n)
    return e


def additive(freq, dur, partials, vib=0.0, vib_rate=5.5, phase=0.0):
    t = t_axis(dur)
    f = freq * (1 + vib * np.sin(2 * np.pi * vib_rate * t))
    ph = 2 * np.pi * np.cumsum(f) / SR + phase
    out = np.zeros_like(t)
    for k, amp in partials:
        if freq * k < SR / 2 - 500:
            out += amp * np.sin(ph * k)
    return out


def saw_partials(n=12, bright=1.0):
    return [(k, (1.0 / k) * math.exp(-(k - 1) * 0.12 / bright)) for k in range(1, n + 1)]


def square_partials(n=9, bright=1.0):
    return [(k, (1.0 / k) * math.exp(-(k - 1) * 0.08 / bright)) for k in range(1, n + 1, 2)]


def fft_filter(x, lo=None, hi=None, order=2):
    """Zero-phase band filter in the frequency domain (smooth butterworth-like gain)."""
    n = len(x)
    X = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / SR)
    g = np.ones_like(f)
    if lo:
        g *= 1 / np.sqrt(1 + (lo / np.maximum(f, 1e-3)) ** (2 * order))
    if hi:
        g *= 1 / np.sqrt(1 + (f / hi) ** (2 * order))
    return np.fft.irfft(X * g, n)


def biquad_bp(x, fc, q):
    """Band-pass with per-sample centre frequency fc (array or float)."""
    fc = np.broadcast_to(np.asarray(fc, float), x.shape)
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i in range(len(x)):
        w0 = 2 * math.pi * fc[i] / SR
        alpha = math.sin(w0) / (2 * q)
        cw = math.cos(w0)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * cw / a0, (1 - alpha) / a0
        yi = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x[i]
        y2, y1 = y1, yi
        y[i] = yi
    return y


def onepole_lp(x, fc):
    fc = np.broadcast_to(np.asarray(fc, float), x.shape)
    y = np.zeros_like(x)
    acc = 0.0
    for i in range(len(x)):
        a = 1 - math.exp(-2 * math.pi * fc[i] / SR)
        acc += a * (x[i] - acc)
        y[i] = acc
    return y


def normalise(x, peak=PEAK):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade_edges(x, a=0.002, r=0.01):
    a_n, r_n = int(a * SR), int(r * SR)
    x = x.copy()
    if a_n:
        x[:a_n] *= np.linspace(0, 1, a_n)
    if r_n:
        x[-r_n:] *= np.linspace(1, 0, r_n)
    return x


def write(name, x, loop=False):
    x = np.asarray(x, float)
    if loop:
        # gentle master low-pass; done circularly in the frequency domain so the loop stays seamless
        x = fft_filter(x, hi=9000, order=1)
    x = normalise(x, 1.0)
    if not loop:
        x = fade_edges(x)
    x = normalise(x)
    data = np.clip(np.round(x * 32767), -32768, 32767).astype('<i2')
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())
    print('  %-26s %5.2f s' % (name, len(x) / SR))


# ----------------------------------------------------------------------------
# instruments
# ----------------------------------------------------------------------------
def kick(level=1.0):
    n = int(0.35 * SR)
    t = np.arange(n) / SR
    f = 48 + 110 * np.exp(-t / 0.035)
    ph = 2 * np.pi * np.cumsum(f) / SR
    body = np.sin(ph) * np.exp(-t / 0.16)
    click = np.random.default_rng(1).standard_normal(n) * np.exp(-t / 0.004) * 0.3
    return (body + fft_filter(click, hi=3000)) * level


def snare(level=1.0, seed=2):
    n = int(0.25 * SR)
    t = np.arange(n) / SR
    noise = np.random.default_rng(seed).standard_normal(n)
    noise = fft_filter(noise, lo=1200, hi=8000) * np.exp(-t / 0.07)
    tone = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.05) * 0.6
    return (noise * 0.9 + tone) * level


def hat(level=1.0, open_=False, seed=3):
    n = int((0.25 if open_ else 0.06) * SR)
    t = np.arange(n) / SR
    noise = np.random.default_rng(seed).standard_normal(n)
    noise = fft_filter(noise, lo=7000)
    return noise * np.exp(-t / (0.08 if open_ else 0.015)) * level


def clap(level=1.0, seed=4):
    n = int(0.2 * SR)
    t = np.arange(n) / SR
    noise = fft_filter(np.random.default_rng(seed).standard_normal(n), lo=900, hi=5000)
    e = np.zeros(n)
    for k, off in enumerate((0, 0.010, 0.021)):
        o = int(off * SR)
        e[o:] += np.exp(-(t[: n - o]) / (0.01 if k < 2 else 0.06))
    return noise * e * level


def pluck(freq, dur, bright=1.0, level=1.0):
    """Soft marimba/ukulele-like pluck."""
    x = additive(freq, dur, [(1, 1.0), (2, 0.45 * bright), (3, 0.18 * bright), (4, 0.1 * bright), (6, 0.03 * bright)])
    n = len(x)
    t = np.arange(n) / SR
    e = np.exp(-t / (0.22 + 60 / freq * 0.0)) * np.minimum(1, t / 0.003)
    return x * e * level


def bell(freq, dur, level=1.0):
    x = additive(freq, dur, [(1, 1.0), (2.0, 0.5), (2.76, 0.35), (5.4, 0.18), (8.9, 0.06)])
    n = len(x)
    t = np.arange(n) / SR
    return x * np.exp(-t / 0.45) * np.minimum(1, t / 0.002) * level


def bass_note(freq, dur, level=1.0, bright=1.0):
    x = additive(freq, dur, saw_partials(8, 0.5 * bright))
    e = env_adsr(len(x), 0.004, 0.12, 0.55, 0.05)
    return x * e * level


def lead(freq, dur, level=1.0, bright=1.0, vib=0.004):
    x = additive(freq, dur, square_partials(9, bright), vib=vib)
    e = env_adsr(len(x), 0.01, 0.1, 0.7, 0.06)
    return x * e * level


def pad(freqs, dur, level=1.0):
    out = None
    for f in freqs:
        for det in (-0.003, 0.003):
            x = additive(f * (1 + det), dur, saw_partials(6, 0.35))
            out = x if out is None else out + x
    e = env_adsr(len(out), 0.08, 0.3, 0.8, 0.25)
    return out * e * level / len(freqs)


def brass(freq, dur, level=1.0):
    x = additive(freq, dur, saw_partials(10, 0.8), vib=0.003)
    n = len(x)
    t = np.arange(n) / SR
    swell = np.minimum(1, t / 0.04)
    e = env_adsr(n, 0.03, 0.15, 0.8, 0.12) * swell
    return x * e * level


class Track:
    """Circular buffer of a fixed length: events past the end wrap to the start."""

    def __init__(self, beats, bpm):
        self.spb = int(round(SR * 60 / bpm))
        self.n = self.spb * beats
        self.buf = np.zeros(self.n)

    def add(self, beat, x, gain=1.0):
        start = int(round(beat * self.spb)) % self.n
        x = x * gain
        end = start + len(x)
        if end <= self.n:
            self.buf[start:end] += x
        else:
            k = self.n - start
            self.buf[start:] += x[:k]
            rest = x[k:]
            while len(rest):
                m = min(len(rest), self.n)
                self.buf[:m] += rest[:m]
                rest = rest[m:]

    def beat_s(self, beats):
        return beats * self.spb / SR


def chord_notes(root, kind):
    iv = {'maj': (0, 4, 7), 'min': (0, 3, 7), 'maj7': (0, 4, 7, 11), 'min7': (0, 3, 7, 10), 'dom7': (0, 4, 7, 10)}[kind]
    return [root + i for i in iv]


# ----------------------------------------------------------------------------
# music
# ----------------------------------------------------------------------------
def menus_music():
    """Relaxed bouncy loop: C major, 100 bpm, 8 bars (19.2 s)."""
    bpm, bars = 100, 8
    tr = Track(bars * 4, bpm)
    prog = [(48, 'maj'), (45, 'min'), (41, 'maj'), (43, 'maj')] * 2   # C Am F G
    # drums
    for bar in range(bars):
        b = bar * 4
        for k in (0, 2.5):
            tr.add(b + k, kick(), 0.55)
        for k in (1, 3):
            tr.add(b + k, snare(seed=bar), 0.22)
            tr.add(b + k, clap(seed=bar + 9), 0.12)
        for k in range(8):
            tr.add(b + k * 0.5, hat(seed=k + bar * 8), 0.10 if k % 2 else 0.06)
    # bass: root / octave bounce
    for bar, (root, kind) in enumerate(prog):
        b = bar * 4
        pat = [(0, 0, 0.9), (1.5, 12, 0.5), (2, 7, 0.7), (3, 12, 0.5), (3.5, 0, 0.5)]
        for off, iv, ln in pat:
            tr.add(b + off, bass_note(midi(root - 12 + iv), tr.beat_s(ln)), 0.42)
    # off-beat plucked chords
    for bar, (root, kind) in enumerate(prog):
        b = bar * 4
        notes = chord_notes(root + 12, kind)
        for k in (0.5, 1.5, 2.5, 3.5):
            for i, nn in enumerate(notes):
                tr.add(b + k + i * 0.01, pluck(midi(nn), 0.6, 0.8), 0.12)
    # melody (C major pentatonic), two 4-bar phrases
    mel = [
        (0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 76), (2, 1, 74), (3, 1, 72),
        (4, 1.5, 72), (5.5, 0.5, 74), (6, 1, 76), (7, 1, 69),
        (8, 1, 72), (9, 0.5, 74), (9.5, 0.5, 72), (10, 1, 69), (11, 1, 67),
        (12, 1.5, 67), (13.5, 0.5, 69), (14, 1, 71), (15, 1, 74),
        (16, 1, 76), (17, 0.5, 79), (17.5, 0.5, 81), (18, 1, 79), (19, 1, 76),
        (20, 1, 74), (21, 1, 76), (22, 2, 72),
        (24, 1, 72), (25, 0.5, 74), (25.5, 0.5, 76), (26, 1, 77), (27, 1, 76),
        (28, 1, 74), (29, 1, 71), (30, 2, 67),
    ]
    for beat, ln, nn in mel:
        tr.add(beat, pluck(midi(nn), tr.beat_s(ln) + 0.3, 1.2), 0.30)
        tr.add(beat, bell(midi(nn + 12), tr.beat_s(ln) + 0.3), 0.05)
    return glue(tr.buf)


def glue(x, drive=1.6):
    """Soft saturation so drum peaks do not dwarf the melody after normalising."""
    x = x / np.max(np.abs(x))
    return np.tanh(x * drive) / np.tanh(drive)


def gameplay_music():
    """Energetic loop: E minor, 140 bpm, 8 bars (13.7 s)."""
    bpm, bars = 140, 8
    tr = Track(bars * 4, bpm)
    prog = [(40, 'min'), (36, 'maj'), (43, 'maj'), (38, 'maj')] * 2   # Em C G D
    for bar in range(bars):
        b = bar * 4
        for k in range(4):
            tr.add(b + k, kick(), 0.75)
        for k in (1, 3):
            tr.add(b + k, snare(seed=bar * 2 + k), 0.45)
            tr.add(b + k, clap(seed=bar * 3 + k), 0.2)
        for k in range(16):
            lvl = 0.07 if k % 4 == 2 else 0.035
            tr.add(b + k * 0.25, hat(seed=k + bar * 16), lvl)
        if bar % 4 == 3:
            for k in (3.25, 3.5, 3.75):
                tr.add(b + k, snare(seed=int(k * 8) + bar), 0.3)
        tr.add(b + 1.5, hat(open_=True, seed=bar + 77), 0.08)
    for bar, (root, kind) in enumerate(prog):
        b = bar * 4
        for k in range(8):
            iv = 12 if k in (3, 7) else 0
            tr.add(b + k * 0.5, bass_note(midi(root - 12 + iv), tr.beat_s(0.45), bright=1.4), 0.5)
        # stabby pad chords
        notes = chord_notes(root + 24, kind)
        tr.add(b, pad([midi(n) for n in notes], tr.beat_s(1.5)), 0.22)
        tr.add(b + 2.5, pad([midi(n) for n in notes], tr.beat_s(1.0)), 0.18)
    # arpeggio layer
    for bar, (root, kind) in enumerate(prog):
        b = bar * 4
        notes = chord_notes(root + 24, kind)
        seq = [notes[0], notes[1], notes[2], notes[0] + 12]
        for k in range(8):
            tr.add(b + k * 0.5 + 0.25, pluck(midi(seq[k % 4]), 0.25, 1.5), 0.08)
    # lead melody (E minor)
    mel = [
        (0, 0.5, 71), (0.5, 0.5, 74), (1, 1, 76), (2, 0.5, 74), (2.5, 0.5, 71), (3, 1, 67),
        (4, 0.5, 72), (4.5, 0.5, 71), (5, 1, 67), (6, 1, 64), (7, 1, 67),
        (8, 0.5, 71), (8.5, 0.5, 74), (9, 1, 79), (10, 0.5, 78), (10.5, 0.5, 74), (11, 1, 71),
        (12, 1, 74), (13, 0.5, 78), (13.5, 0.5, 76), (14, 2, 74),
        (16, 0.5, 71), (16.5, 0.5, 74), (17, 1, 76), (18, 0.5, 79), (18.5, 0.5, 76), (19, 1, 74),
        (20, 0.5, 72), (20.5, 0.5, 74), (21, 1, 76), (22, 1, 79), (23, 1, 76),
        (24, 1, 79), (25, 0.5, 81), (25.5, 0.5, 79), (26, 1, 78), (27, 1, 74),
        (28, 1, 78), (29, 1, 74), (30, 2, 76),
    ]
    for beat, ln, nn in mel:
        tr.add(beat, lead(midi(nn), tr.beat_s(ln) * 0.92, 0.8), 0.16)
    return glue(tr.buf)


# ----------------------------------------------------------------------------
# jingles
# ----------------------------------------------------------------------------
def mixdown(events, dur):
    out = np.zeros(int(dur * SR))
    for start, x, g in events:
        s = int(start * SR)
        e = min(len(out), s + len(x))
        out[s:e] += x[: e - s] * g
    return out


def game_splash():
    ev = []
    notes = [72, 76, 79, 84]
    for i, n in enumerate(notes):
        ev.append((i * 0.14, bell(midi(n), 1.6), 0.5))
        ev.append((i * 0.14, pluck(midi(n - 12), 0.8), 0.35))
    for n in (72, 76, 79, 84, 88):
        ev.append((0.62, bell(midi(n), 1.9), 0.22))
        ev.append((0.62, pad([midi(n - 12)], 1.8), 0.25))
    rng = np.random.default_rng(12)
    for i in range(14):
        ev.append((0.7 + i * 0.09, bell(midi(96 + int(rng.integers(0, 8))), 0.5), 0.06))
    ev.append((0.62, kick(), 0.3))
    return mixdown(ev, 2.6)


def level_complete():
    ev = []
    seq = [(0.0, 67, 0.12), (0.13, 67, 0.12), (0.26, 67, 0.12), (0.40, 72, 0.5), (0.95, 76, 0.2), (1.17, 79, 1.3)]
    for st, n, ln in seq:
        ev.append((st, brass(midi(n), ln + 0.1), 0.5))
        ev.append((st, brass(midi(n - 12), ln + 0.1), 0.25))
    for n in (60, 64, 67, 72):
        ev.append((1.17, pad([midi(n)], 1.4), 0.35))
    ev += [(0.40, kick(), 0.4), (1.17, kick(), 0.5), (1.17, hat(open_=True), 0.2)]
    for i in range(6):
        ev.append((1.25 + i * 0.1, snare(seed=i), 0.12 + i * 0.02))
    ev.append((1.9, clap(), 0.3))
    return mixdown(ev, 2.8)


def level_failed():
    """Sad trombone: four falling notes, the last one wobbling."""
    ev = []
    notes = [(0.0, 58, 0.38), (0.42, 57, 0.38), (0.84, 56, 0.38), (1.26, 55, 1.3)]
    for i, (st, n, ln) in enumerate(notes):
        vib = 0.018 if i == 3 else 0.004
        x = additive(midi(n), ln, saw_partials(12, 0.7), vib=vib, vib_rate=6 if i == 3 else 5)
        t = np.arange(len(x)) / SR
        e = env_adsr(len(x), 0.05, 0.1, 0.85, 0.18)
        # "wah": brightness follows a mute opening and closing
        wah = 600 + 1400 * (0.5 - 0.5 * np.cos(2 * np.pi * np.minimum(t / 0.38, 1) * (3 if i == 3 else 1)))
        y = onepole_lp(x * e, wah)
        ev.append((st, y, 0.9))
    return mixdown(ev, 2.8)


# ----------------------------------------------------------------------------
# effects
# ----------------------------------------------------------------------------
def button_pressed():
    n = int(0.09 * SR)
    t = np.arange(n) / SR
    f = 300 + 700 * np.exp(-t / 0.015)
    x = np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / 0.03)
    click = fft_filter(np.random.default_rng(5).standard_normal(n), lo=2000) * np.exp(-t / 0.003) * 0.3
    return x + click


def beep(freqs, dur):
    x = sum(additive(f, dur, [(1, 1), (2, 0.25), (3, 0.1)]) for f in freqs)
    return x * env_adsr(len(x), 0.004, 0.05, 0.8, 0.06)


def purchased():
    ev = []
    # coin blips
    for st, n in ((0.0, 83), (0.07, 88)):
        x = additive(midi(n), 0.35, square_partials(7, 0.8))
        ev.append((st, x * env_exp(len(x), 0.12), 0.35))
    # register bell
    ev.append((0.16, bell(midi(96), 1.0), 0.5))
    ev.append((0.16, bell(midi(91), 1.0), 0.3))
    # coin rattle
    rng = np.random.default_rng(8)
    for i in range(16):
        n = int(0.04 * SR)
        t = np.arange(n) / SR
        x = additive(2500 + rng.uniform(0, 2500), 0.04, [(1, 1), (2.4, 0.5)]) * np.exp(-t / 0.01)
        ev.append((0.18 + i * 0.035 + rng.uniform(0, 0.02), x, 0.15))
    return mixdown(ev, 1.2)


def slap_sound():
    """Sharp, meaty slap: bright noise crack + low skin thump."""
    rng = np.random.default_rng(42)
    dur = 0.45
    n = int(dur * SR)
    t = np.arange(n) / SR
    noise = rng.standard_normal(n)
    crack = fft_filter(noise, lo=700, hi=5000) * np.exp(-t / 0.04)
    crack *= np.minimum(1, t / 0.0008)
    sizzle = fft_filter(noise, lo=3000, hi=10000) * np.exp(-t / 0.06) * 0.25
    f = 90 + 90 * np.exp(-t / 0.02)
    thump = np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / 0.07) * 0.9
    slap = crack * 1.2 + sizzle + thump
    # a tiny room reflection
    d = int(0.021 * SR)
    slap[d:] += slap[:-d] * 0.18
    slap = np.tanh(slap / np.max(np.abs(slap)) * 3.0)
    return slap


def shout_sound():
    """Cartoon 'oof!': glottal buzz through gliding vowel formants."""
    dur = 0.55
    n = int(dur * SR)
    t = np.arange(n) / SR
    f0 = 230 * np.exp(-t * 1.1) + 110 + 12 * np.sin(2 * np.pi * 7 * t)
    ph = np.cumsum(f0) / SR
    buzz = 2 * (ph % 1.0) - 1            # sawtooth glottal source
    buzz = fft_filter(buzz, hi=4000)
    noise = np.random.default_rng(7).standard_normal(n) * 0.15
    src = buzz + noise * np.exp(-t / 0.05)
    k = np.clip(t / dur, 0, 1)
    f1 = 700 - 350 * k                   # "a/o" -> "u"
    f2 = 1150 - 450 * k
    f3 = 2500 - 200 * k
    y = biquad_bp(src, f1, 5) * 1.0 + biquad_bp(src, f2, 7) * 0.55 + biquad_bp(src, f3, 9) * 0.2
    e = env_adsr(n, 0.015, 0.08, 0.85, 0.2)
    return y * e


def miss_sound():
    """Whoosh: noise through a sweeping band-pass."""
    dur = 0.5
    n = int(dur * SR)
    t = np.arange(n) / SR
    noise = np.random.default_rng(11).standard_normal(n)
    k = t / dur
    fc = 300 + 2200 * np.sin(np.pi * k) ** 1.5
    y = biquad_bp(noise, fc, 1.6)
    e = np.sin(np.pi * np.clip(k, 0, 1)) ** 2
    return y * e


def crowd_cheer():
    dur = 2.2
    n = int(dur * SR)
    t = np.arange(n) / SR
    rng = np.random.default_rng(21)
    swell = np.minimum(1, t / 0.5) * np.clip((dur - t) / 0.9, 0, 1) ** 1.3
    out = np.zeros(n)
    # roar bed: noise in the voice band, slowly modulated
    bed = fft_filter(rng.standard_normal(n), lo=250, hi=2000)
    mod = 1 + 0.25 * np.sin(2 * np.pi * 3.1 * t) + 0.2 * np.sin(2 * np.pi * 5.3 * t + 1)
    out += bed * mod * 0.5
    # individual "woo!" / "yeah!" voices
    for i in range(26):
        st = rng.uniform(0.0, 1.2)
        ln = rng.uniform(0.35, 0.8)
        base = rng.uniform(180, 420)
        m = int(ln * SR)
        tt = np.arange(m) / SR
        rise = rng.uniform(1.1, 1.6)
        f0 = base * (1 + (rise - 1) * np.sin(np.pi * tt / ln)) * (1 + 0.01 * np.sin(2 * np.pi * 6 * tt))
        ph = np.cumsum(f0) / SR
        v = 2 * (ph % 1.0) - 1
        v = fft_filter(v, lo=200, hi=2200 + rng.uniform(0, 900))
        v *= np.sin(np.pi * tt / ln) ** 1.5
        s = int(st * SR)
        e = min(n, s + m)
        out[s:e] += v[: e - s] * rng.uniform(0.05, 0.14)
    # claps and whistles
    for i in range(40):
        st = rng.uniform(0.2, 1.9)
        c = clap(rng.uniform(0.2, 0.5), seed=int(rng.integers(0, 1000)))
        s = int(st * SR)
        e = min(n, s + len(c))
        out[s:e] += c[: e - s] * 0.35
    wl = int(0.6 * SR)
    tt = np.arange(wl) / SR
    wf = 1800 + 900 * np.sin(np.pi * tt / 0.6)
    wh = np.sin(2 * np.pi * np.cumsum(wf) / SR) * np.sin(np.pi * tt / 0.6) ** 2 * 0.12
    s = int(0.5 * SR)
    out[s:s + wl] += wh
    return out * swell


def notification():
    ev = [(0.0, bell(midi(88), 1.0), 0.6), (0.14, bell(midi(95), 1.1), 0.5), (0.14, pluck(midi(76), 0.6), 0.2)]
    return mixdown(ev, 1.3)


def main():
    print('generating sounds into', OUT)
    write('GameSplash.wav', game_splash())
    write('MenusMusic.wav', menus_music(), loop=True)
    write('GamePlayMusic.wav', gameplay_music(), loop=True)
    write('LevelComplete.wav', level_complete())
    write('LevelFailed.wav', level_failed())
    write('ButtonPressed.wav', button_pressed())
    write('CountDown.wav', beep([880], 0.18))
    write('CountDownGo.wav', beep([1318.5, 1760], 0.45))
    write('VirtualItemPurchased.wav', purchased())
    write('SlapSound.wav', slap_sound())
    write('ShoutSound.wav', shout_sound())
    write('MissSound.wav', miss_sound())
    write('CrowdCheer.wav', crowd_cheer())
    write('Notification.wav', notification())


if __name__ == '__main__':
    main()
