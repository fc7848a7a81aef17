# Synthesises the punch, swing and bell sounds as 16-bit stereo 44.1 kHz WAV files.

import math
import struct
import wave

RATE = 44100  # the mixer opens 44100 Hz, signed 16-bit, stereo: no resampling needed


class Lcg:
    """Tiny seeded noise source; its output is fixed forever, unlike `random`."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        # Numerical Recipes constants; the high bits are the well-mixed ones.
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return ((self.state >> 8) / float(1 << 23)) - 1.0


def write_wav(path, left, right, peak=0.9):
    """Normalises both channels together to the given peak and writes them."""
    top = max(max(abs(v) for v in left), max(abs(v) for v in right)) or 1.0
    gain = peak / top
    frames = bytearray()
    for l, r in zip(left, right):
        frames += struct.pack("<hh", quantise(l * gain), quantise(r * gain))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def quantise(v):
    return max(-32767, min(32767, int(math.floor(v * 32767 + 0.5))))


def fade_edges(samples, fade_in=0.002, fade_out=0.01):
    """Short ramps at both ends so the sound never starts or stops with a click."""
    n = len(samples)
    a = max(1, int(fade_in * RATE))
    b = max(1, int(fade_out * RATE))
    for i in range(min(a, n)):
        samples[i] *= i / a
    for i in range(min(b, n)):
        samples[n - 1 - i] *= i / b
    return samples


def hit():
    """A glove landing: a low body thump whose pitch drops, plus a short leather slap."""
    n = int(0.22 * RATE)
    noise = Lcg(0x4B1D)
    out = []
    phase = knock_phase = 0.0
    low = band = 0.0
    for i in range(n):
        t = i / RATE
        freq = 55 + 120 * math.exp(-t / 0.03)
        phase += 2 * math.pi * freq / RATE
        body = math.sin(phase) * math.exp(-t / 0.06)
        # Small speakers cannot reproduce the low thump, so a higher knock carries
        # the impact there.
        knock_phase += 2 * math.pi * (190 + 160 * math.exp(-t / 0.015)) / RATE
        knock = math.sin(knock_phase) * math.exp(-t / 0.025)
        # Noise band-passed around 1 kHz sounds like leather on skin rather than hiss.
        f = 2 * math.sin(math.pi * 1100 / RATE)
        high = noise.next() - low - 0.9 * band
        band += f * high
        low += f * band
        slap = band * math.exp(-t / 0.012)
        # Gentle saturation thickens the thump the way a real impact distorts.
        out.append(math.tanh(1.2 * (body + 0.7 * knock + 5.0 * slap)))
    fade_edges(out, 0.001, 0.03)
    return out, list(out)


def miss():
    """A glove cutting the air: band-passed noise swelling and fading, sweeping up."""
    n = int(0.26 * RATE)
    noise = Lcg(0x5EED)
    left, right = [], []
    low = band = 0.0
    for i in range(n):
        t = i / n
        # The pass band rises while the glove speeds up, as with a real swing.
        centre = 350 + 1900 * t
        f = 2 * math.sin(math.pi * centre / RATE)
        q = 0.35
        x = noise.next()
        high = x - low - q * band
        band += f * high
        low += f * band
        env = math.sin(math.pi * min(1.0, t / 0.9)) ** 2
        v = band * env
        # Panning across the stereo field gives the swing a direction.
        pan = 0.3 + 0.4 * t
        left.append(v * math.cos(pan * math.pi / 2))
        right.append(v * math.sin(pan * math.pi / 2))
    fade_edges(left)
    fade_edges(right)
    return left, right


# Partials of a small struck bell: ratio to the fundamental, level, decay time (s).
BELL_PARTIALS = [
    (1.00, 1.00, 0.42),
    (2.00, 0.35, 0.30),
    (2.76, 0.55, 0.24),
    (4.07, 0.22, 0.16),
    (5.40, 0.18, 0.11),
    (8.93, 0.08, 0.05),
]
BELL_FUNDAMENTAL = 880.0
BELL_STRIKES = [0.0, 0.24, 0.48]  # the ring bell is struck three times to end a bout


def bell():
    duration = 1.45
    n = int(duration * RATE)
    left = [0.0] * n
    right = [0.0] * n
    noise = Lcg(0xBE11)
    for k, start in enumerate(BELL_STRIKES):
        s0 = int(start * RATE)
        # Each strike lands slightly differently, so they do not sound pasted.
        level = 1.0 - 0.08 * k
        for i in range(s0, n):
            t = (i - s0) / RATE
            v = 0.0
            for ratio, amp, decay in BELL_PARTIALS:
                freq = BELL_FUNDAMENTAL * ratio
                v += amp * math.exp(-t / decay) * math.sin(2 * math.pi * freq * t)
            # A slight detune between the channels makes the ring shimmer.
            w = 0.25 * math.exp(-t / 0.5) * math.sin(2 * math.pi * BELL_FUNDAMENTAL * 1.004 * t)
            strike = 0.0
            if t < 0.006:
                strike = noise.next() * (1 - t / 0.006) * 0.6
            left[i] += level * (v + w + strike)
            right[i] += level * (v - w + strike)
    fade_edges(left, 0.0005, 0.15)
    fade_edges(right, 0.0005, 0.15)
    return left, right


def build_sounds(out_dir):
    write_wav(out_dir + "/hit.wav", *hit(), peak=0.9)
    write_wav(out_dir + "/miss.wav", *miss(), peak=0.6)
    write_wav(out_dir + "/end.wav", *bell(), peak=0.85)
