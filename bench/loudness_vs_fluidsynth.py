#!/usr/bin/python3
"""How loud the player is beside the fluidsynth command-line player.

usage: loudness_vs_fluidsynth.py BUILD_DIR [SOUNDFONT] [SONG.mid ...]

Each song is rendered by `fluidsynth -F` at its default gain and by
tunewheel-render at the master level 0 dB and at +10 dB (the volume knob's far
right), with the same SoundFont. Printed side by side for each song: the RMS
level of each render over their common length (dBFS), the difference of the
0 dB render from fluidsynth's (goal: 0.0 dB), and at +10 dB the gain reached,
the peak and the samples at full scale (goal: none; the limiter keeps the peak
at -0.5 dBFS), beside the samples at full scale in fluidsynth's own render.

Without songs: a few files of the shared test data (when TW_TESTDATA_DIR or
/work/shared/testdata holds them) and a busy 16-channel song made here.
"""

import array
import math
import os
import subprocess
import sys
import tempfile
import wave

from twbench import smf  # the benchmarks' one MIDI writer

TESTDATA = os.environ.get("TW_TESTDATA_DIR", "/work/shared/testdata")
SHARED_SONGS = ["test-c-major-scale.mid", "test-all-gm-sounds.mid", "test-all-gm-percussion.mid"]


def busy_song(seconds=20):
    """Chords on every channel, a different instrument each, loud."""
    events = [(0, bytes([0xC0 | ch, (ch * 8) % 128])) for ch in range(16) if ch != 9]
    events += [(0, bytes([0xB0 | ch, 7, 127])) for ch in range(16)]
    for beat in range(seconds * 2):
        tick = beat * 768
        for ch in range(16):
            keys = [36 + 3 * ch, 40 + 3 * ch, 43 + 3 * ch] if ch != 9 else [35, 38, 42]
            for key in keys:
                events.append((tick, bytes([0x90 | ch, key, 120])))
                events.append((tick + 700, bytes([0x80 | ch, key, 0])))
    return smf(events)


def samples(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 2, path
        data = array.array("h", w.readframes(w.getnframes()))
    return data


def rms_db(data, count):
    total = math.fsum(float(s) * s for s in data[:count])
    return 20 * math.log10(math.sqrt(total / max(count, 1)) / 32768 + 1e-12)


def peak_db(data):
    return 20 * math.log10(max(abs(s) for s in data) / 32768 + 1e-12)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    soundfont = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/sounds/sf2/TimGM6mb.sf2"
    render = os.path.join(build, "tools", "tunewheel-render")
    with tempfile.TemporaryDirectory(prefix="tw-loudness-") as folder:
        songs = sys.argv[3:]
        if not songs:
            shared = os.path.join(TESTDATA, "jazz-soft-test-midi-files", "midi")
            songs = [os.path.join(shared, s) for s in SHARED_SONGS if os.path.isfile(os.path.join(shared, s))]
            busy = os.path.join(folder, "busy-16-channels.mid")
            with open(busy, "wb") as f:
                f.write(busy_song())
            songs.append(busy)
        print(f"SoundFont {soundfont}")
        print(f"{'song':34} {'fluidsynth':>10} {'tw 0 dB':>9} {'diff':>7} {'tw +10':>8} {'gain':>6} "
              f"{'peak+10':>8} {'full-scale':>10} {'fs full-scale':>13}")
        for song in songs:
            ours0 = os.path.join(folder, "t0.wav")
            ours10 = os.path.join(folder, "t10.wav")
            theirs = os.path.join(folder, "f.wav")
            subprocess.run(["fluidsynth", "-ni", "-q", "-r", "44100", "-F", theirs, soundfont, song], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run([render, "--soundfont", soundfont, "--level", "0", song, ours0], check=True)
            subprocess.run([render, "--soundfont", soundfont, "--level", "10", song, ours10], check=True)
            f, t0, t10 = samples(theirs), samples(ours0), samples(ours10)
            common = min(len(f), len(t0), len(t10))
            level_f, level_0, level_10 = rms_db(f, common), rms_db(t0, common), rms_db(t10, common)
            full = sum(1 for s in t10 if s >= 32767 or s <= -32768)
            full_f = sum(1 for s in f if s >= 32767 or s <= -32768)
            print(f"{os.path.basename(song)[:34]:34} {level_f:10.2f} {level_0:9.2f} {level_0 - level_f:+7.2f} "
                  f"{level_10:8.2f} {level_10 - level_0:+6.2f} {peak_db(t10):8.2f} {full:10d} {full_f:13d}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
