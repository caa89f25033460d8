#!/usr/bin/python3
"""The gap one song leaves before the next: the player against the fluidsynth player.

usage: song_gap.py NEW_TUNEWHEEL [OLD_TUNEWHEEL] [RUNS]

Songs of exactly 3.000 s (a wood-block hit at tick 0, the end of the track
at 3 s) are played one after the other, recorded from a null sink's monitor
in one X server (Xvfb) with one private PulseAudio server:
  - "list": a play list of four such songs, two files taking turns
    (tunewheel), and the same four files on the fluidsynth player's command
    line (its own list);
  - "loop": a one-song list with Loop on (tunewheel) and the one file named
    four times for the fluidsynth player.
Each hit should come exactly 3.000 s after the one before; the gap is the
time beyond that, measured in the recorded samples (the sound server's
clock), so the machine's load moves it only through the players themselves.
Both hits are the same instrument, so its attack cancels. The programs take
turns, RUNS (5) times each; the median and the largest gap are reported, with
the ratio against the fluidsynth player of the same run. Goal: <= 3 ms.
"""

import array
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import twbench

RATE = 44100
DIVISION = 384
SONG_SECONDS = 3.0
TIMGM = "/usr/share/sounds/sf2/TimGM6mb.sf2"
# A hit starts where a sample first reaches this (16-bit) after a second of
# quiet below it.
THRESHOLD = 600
QUIET_FRAMES = RATE


def hit_song():
    end = int(SONG_SECONDS * 2 * DIVISION)  # 120 bpm: two quarters a second
    return twbench.smf([(0, bytes([0xC0, 115])), (0, bytes([0x90, 76, 120])), (24, bytes([0x80, 76, 0])),
                        (end, bytes([0xFF, 0x01, 0x00]))], DIVISION)


def settings(loop):
    record = b"LoopMode = " + (b"-1" if loop else b"0") + b"\x00"
    return b"UIF - Versione = 1.0\x00" + record


class Capture:
    """Every frame of the null sink's monitor while it runs (kept raw: the
    reading thread must keep up with the sound server on a busy machine, or
    the server drops what it cannot hand over)."""

    def __init__(self, stage):
        self.stage = stage
        self.raw = bytearray()
        self.proc = stage.procs.start(
            ["parec", "-d", "twnull.monitor", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=2",
             "--latency-msec=20"], env=stage.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 1 << 16)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.raw += chunk

    def frames(self):
        with self.lock:
            return len(self.raw) // 4

    def onsets(self, since):
        """Frames from since on where a hit starts (left channel)."""
        with self.lock:
            end = len(self.raw) // 4 * 4
            data = bytes(self.raw[since * 4:end])
        left = array.array("h", data)[0::2]
        found = []
        last_loud = -QUIET_FRAMES  # the last frame at or above the threshold
        block = 441
        for start in range(0, len(left), block):
            part = left[start:start + block]
            if max(part) < THRESHOLD and -min(part) < THRESHOLD:
                continue
            for i, s in enumerate(part, start):
                if abs(s) >= THRESHOLD:
                    if i - last_loud > QUIET_FRAMES:
                        found.append(since + i)
                    last_loud = i
        return found

    def close(self):
        self.stage.procs.stop(self.proc)


SONGS = 4


def gaps_of(stage, capture, launch, limit=40.0):
    """Starts one player; the gaps in ms between its hits (None for each one missed)."""
    since = capture.frames()
    p = launch()
    twbench.wait_for(lambda: len(capture.onsets(since)) >= SONGS, limit, 0.5)
    found = capture.onsets(since)[:SONGS]
    stage.procs.stop(p)
    gaps = [((b - a) / RATE - SONG_SECONDS) * 1000.0 for a, b in zip(found, found[1:])]
    return gaps + [None] * (SONGS - 1 - len(gaps))


def main():
    new = sys.argv[1]
    old = sys.argv[2] if len(sys.argv) > 2 and not sys.argv[2].isdigit() else None
    runs = int(sys.argv[-1]) if sys.argv[-1].isdigit() else 5
    results = {}
    with twbench.Stage() as stage:
        a = stage.write("a.mid", hit_song())
        b = stage.write("b.mid", hit_song())
        playlist = stage.write("four.m3u", b"#EXTM3U\r\n" + (a.encode() + b"\r\n" + b.encode() + b"\r\n") * 2)
        one = stage.write("one.m3u", b"#EXTM3U\r\n" + a.encode() + b"\r\n")
        capture = Capture(stage)
        env = {"TUNEWHEEL_SOUNDFONT": TIMGM}

        def with_settings(program, loop):
            # The settings file lives beside the executable: a folder of its own per run.
            def launch():
                home = tempfile.mkdtemp(dir=stage.folder)
                target = os.path.join(home, os.path.basename(program))
                shutil.copy2(program, target)
                with open(os.path.join(home, "Tunewheel.UIF.ini"), "wb") as f:
                    f.write(settings(loop))
                return stage.launch(target, [one if loop else playlist], env, copy=False)
            return launch

        def fluidsynth(loop):
            def launch():
                files = [a] * SONGS if loop else [a, b] * (SONGS // 2)
                return stage.procs.start(["fluidsynth", "-ni", "-a", "pulseaudio", "-r", str(RATE), TIMGM, *files],
                                         env=stage.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return launch

        variants = []
        for mode in ("list", "loop"):
            loop = mode == "loop"
            variants.append((f"new, {mode}", with_settings(new, loop)))
            if old:
                variants.append((f"old, {mode}", with_settings(old, loop)))
            variants.append((f"fluidsynth, {mode}", fluidsynth(loop)))
        for _ in range(runs):
            for name, launch in variants:
                results.setdefault(name, []).extend(gaps_of(stage, capture, launch))
        capture.close()

    print(f"Gap after a 3.000 s song, ms (recorded samples), {runs} runs of {SONGS - 1} gaps each, alternating")
    # A machine too busy to feed the sound server in time adds silence to
    # some gaps (whoever plays); it never takes any away, so the smallest
    # gap of each is its own.
    print(f"{'program, mode':22} {'median':>8} {'smallest':>9} {'largest':>8} {'x fluidsynth':>13} "
          f"{'smallest x':>11}   all")
    for name, values in results.items():
        ok = [v for v in values if v is not None]
        peer = [v for v in results[f"fluidsynth, {name.split(', ')[1]}"] if v is not None]
        ratio = twbench.median(ok) / twbench.median(peer) if ok and peer else float("nan")
        least = min(ok, key=abs) if ok else float("nan")
        peer_least = min(peer, key=abs) if peer else float("nan")
        print(f"{name:22} {twbench.median(ok):8.2f} {least:9.2f} {max(ok) if ok else float('nan'):8.2f} "
              f"{ratio:13.3f} {abs(least) / abs(peer_least):11.3f}   "
              + " ".join("miss" if v is None else f"{v:.2f}" for v in values))


if __name__ == "__main__":
    main()
