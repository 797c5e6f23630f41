#!/usr/bin/env python3
"""Writes the ten background-music loops as Standard MIDI Files (format 1).

    make_bgms.py OUT_DIR      -> OUT_DIR/bgm01.mid .. bgm10.mid

Each track is a short loop: a chord progression with bass, pad and a simple drum groove, and a
melody walked over chord and scale tones. A fixed seed per track keeps the files identical on every
build.
"""
import os
import struct
import sys

PPQ = 480

MAJOR = [0, 2, 4, 5, 7, 9, 11]

# name, tempo (bpm), key (MIDI root), progression (scale degrees, 0-based), melody, pad, bass programs
SONGS = [
    ("morning", 104, 60, [0, 4, 5, 3], 0, 89, 33),     # piano over a warm pad
    ("stroll", 96, 65, [0, 5, 3, 4], 73, 48, 32),      # flute, strings
    ("garden", 112, 62, [0, 3, 4, 0], 11, 88, 33),     # vibraphone
    ("quiet", 84, 57, [0, 5, 1, 4], 24, 89, 32),       # nylon guitar
    ("picnic", 120, 67, [0, 4, 5, 3], 12, 48, 33),     # marimba
    ("rainy", 88, 63, [5, 3, 0, 4], 4, 91, 32),        # electric piano
    ("puzzle", 108, 64, [0, 1, 4, 0], 8, 88, 33),      # celesta
    ("breeze", 100, 58, [0, 3, 5, 4], 71, 49, 32),     # clarinet
    ("sunset", 92, 61, [3, 4, 2, 5], 0, 89, 33),       # piano
    ("starry", 80, 66, [0, 4, 3, 4], 10, 92, 32),      # music box
]


class Rng:
    def __init__(self, seed):
        self.s = seed * 2654435761 % 2 ** 32 or 1

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) % 2 ** 31
        return (self.s >> 8) % n


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes); sorted, note-offs before note-ons at the same tick."""
    events = sorted(events, key=lambda e: (e[0], 0 if (e[1][0] & 0xF0) == 0x80 else 1))
    data, last = b"", 0
    for tick, msg in events:
        data += vlq(tick - last) + msg
        last = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def note(events, ch, start, dur, key, vel):
    events.append((start, bytes([0x90 | ch, key, vel])))
    events.append((start + dur, bytes([0x80 | ch, key, 0])))


def chord_tones(root, degree):
    return [root + MAJOR[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in (0, 2, 4)]


def song(index, name, bpm, root, prog, mel_prog, pad_prog, bass_prog):
    rng = Rng(index + 1)
    bar = 4 * PPQ
    bars = 16
    tempo = [(0, b"\xff\x51\x03" + struct.pack(">I", 60000000 // bpm)[1:]),
             (0, b"\xff\x58\x04\x04\x02\x18\x08"),
             (0, b"\xff\x03" + vlq(len(name)) + name.encode())]
    mel, pad, bass, drums = [], [], [], []
    mel.append((0, bytes([0xC0, mel_prog])))
    pad.append((0, bytes([0xC1, pad_prog])))
    bass.append((0, bytes([0xC2, bass_prog])))
    for ev, ch, vol in ((mel, 0, 100), (pad, 1, 62), (bass, 2, 90)):
        ev.append((0, bytes([0xB0 | ch, 7, vol])))
    drums.append((0, bytes([0xB9, 7, 70])))

    # Two four-bar melodic phrases; the second half of the loop repeats them with a new ending.
    scale = [root + 12 + MAJOR[d % 7] + 12 * (d // 7) for d in range(-3, 12)]
    phrases = []
    for p in range(2):
        phrase, pos = [], 7
        for b in range(4):
            tones = chord_tones(root + 12, prog[b])
            rhythm = [[2, 2, 2, 2], [3, 1, 2, 2], [2, 2, 4], [4, 2, 2], [2, 1, 1, 4]][rng.next(5)]
            if b == 3:
                rhythm = [2, 2, 4]
            t = 0
            for i, length in enumerate(rhythm):
                on_beat = t % 2 == 0
                if on_beat or i == len(rhythm) - 1:
                    # Land on the nearest chord tone.
                    cands = [k for k in range(len(scale)) if scale[k] % 12 in [x % 12 for x in tones]]
                    pos = min(cands, key=lambda k: (abs(k - pos) + rng.next(2), k))
                else:
                    pos = max(2, min(len(scale) - 3, pos + [-1, 1, -2, 2][rng.next(4)]))
                phrase.append((b * bar + t * PPQ // 2, length * PPQ // 2, scale[pos]))
                t += length
        phrases.append(phrase)

    for half in range(4):
        src = phrases[half % 2]
        for start, dur, key in src:
            if half == 3 and start >= 3 * bar:
                key = root + 12 if start == 3 * bar + bar // 2 else key
            note(mel, 0, half * 4 * bar + start, int(dur * 0.9), key, 84 + rng.next(16))

    for b in range(bars):
        deg = prog[b % 4]
        tones = chord_tones(root, deg)
        t0 = b * bar
        for k in tones:
            note(pad, 1, t0, bar - 20, k, 56)
        low = root - 24 + MAJOR[deg % 7]
        for beat, k in ((0, low), (2, low + 7 if MAJOR[deg % 7] + 7 < 12 else low - 5)):
            note(bass, 2, t0 + beat * PPQ, PPQ * 2 - 40, k, 92)
        for beat in range(4):
            if beat in (0, 2):
                note(drums, 9, t0 + beat * PPQ, PPQ // 4, 36, 70)
            else:
                note(drums, 9, t0 + beat * PPQ, PPQ // 4, 38 if bpm >= 100 else 37, 52)
            for half in (0, 1):
                note(drums, 9, t0 + beat * PPQ + half * PPQ // 2, PPQ // 8, 42, 34 + 8 * (1 - half))

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 5, PPQ)
    return header + track(tempo) + track(mel) + track(pad) + track(bass) + track(drums)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_bgms.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i, tune in enumerate(SONGS):
        with open(os.path.join(out, "bgm%02d.mid" % (i + 1)), "wb") as f:
            f.write(song(i, *tune))


if __name__ == "__main__":
    main()
