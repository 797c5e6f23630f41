#!/usr/bin/env python3
"""Synthesises the game's sound effects as 16-bit mono WAV (the build encodes them to Ogg).

    make_sfx.py click|fanfare OUT.wav
"""
import math
import struct
import sys
import wave

RATE = 44100


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def click():
    # A short wooden tick: two decaying partials and a few samples of attack.
    n = int(RATE * 0.045)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 140)
        v = 0.6 * math.sin(2 * math.pi * 1750 * t) + 0.3 * math.sin(2 * math.pi * 3100 * t)
        attack = min(1.0, i / 40.0)
        out.append(v * env * attack * 0.8)
    return out


def tone(freq, t, dur):
    # Soft square-ish brass: odd harmonics, slight vibrato after the attack.
    vib = 1 + 0.004 * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.15)
    ph = 2 * math.pi * freq * vib * t
    v = math.sin(ph) + 0.35 * math.sin(3 * ph) + 0.15 * math.sin(5 * ph)
    env = min(1.0, t / 0.012) * (1.0 if t < dur - 0.05 else max(0.0, (dur - t) / 0.05))
    return v * env


def fanfare():
    # C E G then a held C major chord: a little "well done".
    notes = [(0.00, 0.14, [72]), (0.15, 0.14, [76]), (0.30, 0.14, [79]),
             (0.45, 1.10, [72, 76, 79, 84])]
    total = 1.65
    out = [0.0] * int(RATE * total)
    for start, dur, keys in notes:
        s = int(start * RATE)
        for i in range(int(dur * RATE)):
            t = i / RATE
            decay = math.exp(-t * (1.2 if dur > 0.5 else 3.0))
            v = sum(tone(note_hz(k), t, dur) for k in keys) / len(keys)
            if s + i < len(out):
                out[s + i] += v * decay * 0.55
    return out


def write(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(v * scale * 32767)) for v in samples))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("click", "fanfare"):
        sys.exit("usage: make_sfx.py click|fanfare OUT.wav")
    write(sys.argv[2], click() if sys.argv[1] == "click" else fanfare())


if __name__ == "__main__":
    main()
