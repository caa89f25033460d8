#!/usr/bin/python3
"""How soon the player's window appears, with a file to play and without.

usage: startup_window.py NEW_TUNEWHEEL OLD_TUNEWHEEL BARE_WINDOW [RUNS [SOUNDFONT]]

Each program is started RUNS (8) times, the programs taking turns, in one X
server (Xvfb) with one private PulseAudio server, each run in a folder of
its own, with TUNEWHEEL_SOUNDFONT set to FluidR3_GM (a 140 MB SoundFont)
unless SOUNDFONT names another (TimGM6mb: 6 MB).
The time counts from the start of the process to the moment its top-level
window is viewable (the root window's children polled every 2 ms). With a
file, the time to the song's first sound on the null sink is noted too.
BARE_WINDOW (bench_bare_window) is a Qt window of the same size and nothing
else. Goal: the new program's window, with a file, within 1.3 times the bare
window's time. When bench_stock_controls_window is built beside it, it runs
too: the window's controls made of Qt's stock widgets and nothing else, the
least that any window showing them costs.

On a loaded machine the wall-clock times wander; the CPU time the GUI thread
(the main thread) has used when the window becomes viewable does not, and is
reported beside them (schedstat, ms), with the CPU time of all the process's
threads by then.
"""

import os
import sys
import time

import twbench


def cpu_ms(pid):
    """(main thread, all threads) CPU time in ms so far, from schedstat."""
    main = total = 0.0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ms = int(f.read().split()[0]) / 1e6
        except FileNotFoundError:
            continue
        total += ms
        if int(tid) == pid:
            main = ms
    return main, total


def main():
    new, old, bare = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    soundfont_path = sys.argv[5] if len(sys.argv) > 5 else twbench.FLUID_R3
    soundfont = {"TUNEWHEEL_SOUNDFONT": soundfont_path}
    times = {}
    sound = {}
    cpu = {}
    with twbench.Stage() as stage:
        song = stage.write("organ.mid", twbench.organ_song(2))
        listener = twbench.SinkListener(stage)
        stock = os.path.join(os.path.dirname(bare), "bench_stock_controls_window")
        variants = [("bare window", bare, [])]
        if os.path.exists(stock):
            variants.append(("stock controls", stock, []))
        variants += [("new, with a file", new, [song]),
                    ("old, with a file", old, [song]), ("new, no file", new, []), ("old, no file", old, [])]
        for run in range(runs + 1):  # the first round only warms the caches
            for name, program, args in variants:
                time.sleep(0.5)
                t0 = time.monotonic()
                p = stage.launch(program, args, soundfont)
                window = stage.wait_window(p)
                shown = time.monotonic() - t0
                used = cpu_ms(p.pid) if window is not None else None
                if window is None:
                    raise RuntimeError(name + ": no window")
                if args:
                    heard = listener.first_sound_after(t0, 20)
                    if heard is None:
                        raise RuntimeError(name + ": the song is silent")
                    if run:
                        sound.setdefault(name, []).append(heard)
                if run:
                    times.setdefault(name, []).append(shown)
                    cpu.setdefault(name, []).append(used)
                stage.procs.stop(p)
        listener.close()

    base = twbench.median(times["bare window"])
    base_gui = twbench.median([c[0] for c in cpu["bare window"]])
    print(f"Window visible after launch, seconds, median of {runs} (SoundFont {soundfont_path})")
    print(f"{'program':18} {'median':>7} {'x bare':>7} {'first sound':>12} {'GUI CPU ms':>11} {'x bare':>7} "
          f"{'all CPU ms':>11}   all")
    for name, values in times.items():
        heard = f"{twbench.median(sound[name]):12.3f}" if name in sound else f"{'':12}"
        gui = twbench.median([c[0] for c in cpu[name]])
        every = twbench.median([c[1] for c in cpu[name]])
        print(f"{name:18} {twbench.median(values):7.3f} {twbench.median(values) / base:7.2f} {heard} "
              f"{gui:11.1f} {gui / base_gui:7.2f} {every:11.1f}   " + " ".join(f"{v:.3f}" for v in values))
    print(f"goal: new, with a file <= 1.3 x bare: "
          f"{twbench.median(times['new, with a file']) / base:.2f} x")
    if "stock controls" in times:
        print(f"stock controls: {twbench.median(times['stock controls']) / base:.2f} x bare; new, with a file: "
              f"{twbench.median(times['new, with a file']) / twbench.median(times['stock controls']):.2f} x "
              f"the stock controls")
    print(f"ratio new/old with a file: "
          f"{twbench.median(times['new, with a file']) / twbench.median(times['old, with a file']):.2f}")


if __name__ == "__main__":
    main()
