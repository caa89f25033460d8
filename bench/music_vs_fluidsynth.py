#!/usr/bin/env python3
"""Compares tunewheel-render with the fluidsynth command-line player.

usage: music_vs_fluidsynth.py BUILD_DIR [SOUNDFONT [BASELINE_RENDER]]

BASELINE_RENDER, when given, is an older tunewheel-render measured in the
same run beside the others (before/after).

1. Onset accuracy: a file of short wood-block notes at irregular ticks with
   tempo changes is rendered by both, at 384 ticks a quarter (every file tick
   a whole tick of the player's music time) and at 480 (the common division,
   whose ticks fall between music ticks); every detected onset is compared with
   the note's ideal time (the attack of the instrument itself, measured from a
   note on a synthesizer block, is taken off). The synthesizer starts notes on
   64-frame blocks only, so the best spread is one block: goal spread (max -
   min) <= 66 samples and |mean| < 16 at 44.1 kHz.
2. Render time of a busy 60 s, 16-channel file, both programs in the same run,
   alternating, median of three: ratio tunewheel-render / fluidsynth.
"""

import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave

from twbench import varlen  # the benchmarks' one MIDI variable-length writer

RATE = 44100
DIVISION = 384  # 768 / 2: the player's 768-tick music time holds every tick exactly


def smf(events, division=DIVISION):
    """events: (tick, bytes) with meta events as FF type data."""
    events = sorted(events, key=lambda e: e[0])
    track = bytearray()
    now = 0
    for tick, data in events:
        track += varlen(tick - now)
        now = tick
        if data[0] == 0xFF:
            track += bytes([0xFF, data[1]]) + varlen(len(data) - 2) + data[2:]
        else:
            track += data
    track += varlen(0) + bytes([0xFF, 0x2F, 0x00])
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) + track)


def tempo(tick, bpm):
    us = round(60000000 / bpm)
    return (tick, bytes([0xFF, 0x51]) + us.to_bytes(3, "big"))


def onset_song(division=DIVISION):
    rng = random.Random(7)
    events = [(0, bytes([0xC0, 115])), tempo(0, 120.0)]
    changes = {}
    tick = 0
    notes = []
    for i in range(48):
        tick += rng.randint(division // 2, division * 3 // 2) + rng.randint(0, 37)
        notes.append(tick)
        if i == 16:
            changes[tick + 97] = 93.0
        if i == 32:
            changes[tick + 55] = 151.0
    for t in notes:
        events += [(t, bytes([0x90, 76, 120])), (t + 24, bytes([0x80, 76, 0]))]
    for t, bpm in changes.items():
        events.append(tempo(t, bpm))
    # Ideal times from the exact tempo map.
    tempos = sorted([(0, round(60000000 / 120.0))] + [(t, round(60000000 / b)) for t, b in changes.items()])

    def seconds(t):
        s, prev_t, prev_us = 0.0, 0, tempos[0][1]
        for ct, us in tempos[1:]:
            if ct >= t:
                break
            s += (ct - prev_t) / division * prev_us / 1e6
            prev_t, prev_us = ct, us
        return s + (t - prev_t) / division * prev_us / 1e6

    return smf(events, division), [seconds(t) * RATE for t in notes]


def busy_song(seconds=60):
    events = [(0, bytes([0xC0 | ch, ch * 8])) for ch in range(16) if ch != 9]
    step_ticks = DIVISION // 2
    for step in range(seconds * 4):
        t = step * step_ticks
        for ch in range(16):
            for interval in (0, 4, 7):
                key = 36 + interval if ch == 9 else 36 + (ch % 4) * 12 + step % 5 + interval
                events += [(t, bytes([0x90 | ch, key, 100])), (t + step_ticks - 2, bytes([0x80 | ch, key, 0]))]
    events.append((seconds * 4 * step_ticks, bytes([0xFF, 0x01, 0x20])))
    return smf(events)


def read_left(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        width = w.getsampwidth()
    count = len(frames) // width
    samples = struct.unpack("<%dh" % count, frames) if width == 2 else struct.unpack("<%di" % count, frames)
    return samples[0::2]


def onset_near(samples, ideal, before=600, after=2500):
    lo, hi = max(0, int(ideal) - before), min(len(samples), int(ideal) + after)
    peak = max(abs(s) for s in samples[lo:hi])
    threshold = peak * 0.05
    for i in range(lo, hi):
        if abs(samples[i]) >= threshold:
            return i
    return None


def run(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    render = os.path.join(sys.argv[1], "tools", "tunewheel-render")
    soundfont = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/sounds/sf2/TimGM6mb.sf2"
    baseline = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as tmp:
        def path(name):
            return os.path.join(tmp, name)

        def ours(mid, wav):
            return [render, "--soundfont", soundfont, mid, wav]

        def old(mid, wav):
            return [baseline, "--soundfont", soundfont, mid, wav]

        def theirs(mid, wav):
            return ["fluidsynth", "-ni", "-F", wav, "-r", str(RATE), soundfont, mid]

        programs = [("tunewheel-render", ours)] + ([("baseline render", old)] if baseline else [])
        programs.append(("fluidsynth -F", theirs))

        # The wood block's own attack: a note whose ideal frame falls on a
        # synthesizer block (tick 4096 at 120 bpm is frame 235200 = 3675 * 64).
        # Not the song's first note, whose attack shows about 10 samples later.
        aligned_tick, aligned_frame = 4096, 235200
        with open(path("one.mid"), "wb") as f:
            f.write(smf([(0, bytes([0xC0, 115])), (0, bytes([0x90, 76, 120])), (24, bytes([0x80, 76, 0])),
                         (aligned_tick, bytes([0x90, 76, 120])), (aligned_tick + 24, bytes([0x80, 76, 0]))]))
        run(ours(path("one.mid"), path("one.wav")))
        attack = onset_near(read_left(path("one.wav")), aligned_frame, 0) - aligned_frame

        for division in (DIVISION, 480):
            song, ideals = onset_song(division)
            with open(path("onsets.mid"), "wb") as f:
                f.write(song)
            print("onset accuracy, %d ticks a quarter: %d notes, attack of the instrument %d samples"
                  % (division, len(ideals), attack))
            for name, cmd in programs:
                run(cmd(path("onsets.mid"), path(name + ".wav")))
                samples = read_left(path(name + ".wav"))
                errors = []
                for ideal in ideals:
                    o = onset_near(samples, ideal)
                    errors.append(None if o is None else o - attack - ideal)
                found = [e for e in errors if e is not None]
                print("  %-17s missed %d, error min %+.1f max %+.1f, spread %.1f, mean %+.1f samples, "
                      "within 32: %d/%d"
                      % (name, len(errors) - len(found), min(found), max(found), max(found) - min(found),
                         statistics.mean(found), sum(abs(e) <= 32 for e in found), len(errors)))

        with open(path("busy.mid"), "wb") as f:
            f.write(busy_song())
        times = {name: [] for name, _ in programs}
        for _ in range(3):
            for name, cmd in programs:
                times[name].append(run(cmd(path("busy.mid"), path("busy.wav"))))
        peer = statistics.median(times["fluidsynth -F"])
        print("render time of a busy 60 s, 16-channel file (median of 3, alternating):")
        for name, _ in programs:
            print("  %-17s %.2f s, x fluidsynth -F %.2f" % (name, statistics.median(times[name]),
                                                           statistics.median(times[name]) / peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())
