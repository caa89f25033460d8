#!/usr/bin/python3
"""CPU while playing a busy song: the player against the fluidsynth player.

usage: play_cpu.py NEW_TUNEWHEEL [OLD_TUNEWHEEL] [RUNS] [SOUNDFONT]

The busy 60 s, 16-channel song of music_vs_fluidsynth.py plays in real time
to a null sink of a private PulseAudio server (one Xvfb, one session bus), by
the player started with the file and by `fluidsynth -a pulseaudio` on the
same SoundFont (FluidR3_GM by default). Once each has sounded for 3 s, the CPU
time of all its threads (schedstat) over the next 10 s is taken, and its
thread wake-ups (context switches). The programs take turns, RUNS (3) times
each; medians, and the ratio against the fluidsynth player of the same run.
"""

import os
import subprocess
import sys
import time

import twbench
from music_vs_fluidsynth import busy_song

SETTLE = 3.0
MEASURE = 10.0


def measure(stage, listener, start):
    """CPU % of a core and wake-ups a second of the process start() launches."""
    t0 = time.monotonic()
    p = start()
    heard = listener.first_sound_after(t0, 30)
    if heard is None:
        stage.procs.stop(p)
        return None
    time.sleep(SETTLE)
    before = twbench.thread_costs(p.pid)
    time.sleep(MEASURE)
    after = twbench.thread_costs(p.pid)
    stage.procs.stop(p)
    cpu, switches, _ = twbench.cost_between(before, after)
    return cpu / MEASURE * 100.0, switches / MEASURE


def main():
    args = sys.argv[1:]
    new = args.pop(0)
    old = args.pop(0) if args and not args[0].isdigit() else None
    runs = int(args.pop(0)) if args and args[0].isdigit() else 3
    soundfont = args.pop(0) if args else twbench.FLUID_R3
    results = {}
    with twbench.Stage() as stage:
        song = stage.write("busy.mid", busy_song())
        listener = twbench.SinkListener(stage)
        env = {"TUNEWHEEL_SOUNDFONT": soundfont}
        variants = [("new", lambda: stage.launch(new, [song], env))]
        if old:
            variants.append(("old", lambda: stage.launch(old, [song], env)))
        variants.append(("fluidsynth", lambda: stage.procs.start(
            ["fluidsynth", "-ni", "-a", "pulseaudio", "-r", "44100", soundfont, song], env=stage.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
        for run in range(runs):
            # Each run starts with another program: the one measured first ran
            # a few per cent higher, whichever it was.
            turn = run % len(variants)
            for name, start in variants[turn:] + variants[:turn]:
                time.sleep(1.0)
                results.setdefault(name, []).append(measure(stage, listener, start))
        listener.close()

    print(f"Playing a busy 60 s song in real time, {MEASURE:.0f} s after {SETTLE:.0f} s of sound, "
          f"median of {runs} (SoundFont {os.path.basename(soundfont)})")
    peer = twbench.median([r[0] for r in results["fluidsynth"] if r])
    print(f"{'program':12} {'CPU %':>7} {'x fluidsynth':>13} {'wake-ups/s':>11}   all CPU %")
    for name, values in results.items():
        ok = [v for v in values if v]
        cpu = twbench.median([v[0] for v in ok])
        wakes = twbench.median([v[1] for v in ok])
        print(f"{name:12} {cpu:7.1f} {cpu / peer:13.2f} {wakes:11.0f}   "
              + " ".join("silent" if v is None else f"{v[0]:.1f}" for v in values))


if __name__ == "__main__":
    main()
