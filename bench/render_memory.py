#!/usr/bin/env python3
"""Peak memory and time of tunewheel-render against fluidsynth -F and an older render.

usage: render_memory.py BUILD_DIR [BASELINE_RENDER [SOUNDFONT]]

Renders a busy 16-channel song of 60 s and one of 600 s (generated here) to
WAV with three programs, side by side in one run, alternating:
  - BUILD_DIR/tools/tunewheel-render (this tree);
  - BASELINE_RENDER, by default /work/build-main/tools/tunewheel-render (the
    render of an unchanged tree, for the before/after comparison);
  - fluidsynth -ni -F, on the same SoundFont.
Peak memory is the children's maximum resident set (getrusage through
wait4); time is wall-clock. Each figure is the median of the runs.

Goals: our peak stays within 16 MiB of fluidsynth's and does not grow with the
song's length (the 600 s song costs what the 60 s one costs); our time is no
worse than the baseline's.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from music_vs_fluidsynth import RATE, busy_song  # noqa: E402

RUNS = {60: 3, 600: 1}


def measure(cmd):
    """Runs cmd; gives (peak resident MiB, wall seconds)."""
    start = time.perf_counter()
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (cmd[0], child.returncode, err))
    return usage.ru_maxrss / 1024.0, elapsed


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    ours = os.path.join(sys.argv[1], "tools", "tunewheel-render")
    baseline = sys.argv[2] if len(sys.argv) > 2 else "/work/build-main/tools/tunewheel-render"
    soundfont = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/sounds/sf2/TimGM6mb.sf2"
    programs = [
        ("tunewheel-render", lambda mid, wav: [ours, "--soundfont", soundfont, mid, wav]),
        ("baseline render", lambda mid, wav: [baseline, "--soundfont", soundfont, mid, wav]),
        ("fluidsynth -F", lambda mid, wav: ["fluidsynth", "-ni", "-F", wav, "-r", str(RATE), soundfont, mid]),
    ]
    print("SoundFont %s; baseline %s" % (soundfont, baseline))
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        for seconds, runs in RUNS.items():
            mid = os.path.join(tmp, "busy%d.mid" % seconds)
            with open(mid, "wb") as f:
                f.write(busy_song(seconds))
            samples = {name: [] for name, _ in programs}
            for _ in range(runs):
                for name, cmd in programs:
                    wav = os.path.join(tmp, "out.wav")
                    samples[name].append(measure(cmd(mid, wav)))
                    os.unlink(wav)
            for name, _ in programs:
                rss = statistics.median(s[0] for s in samples[name])
                secs = statistics.median(s[1] for s in samples[name])
                results[(seconds, name)] = (rss, secs)

    print("%-18s %6s %12s %10s" % ("program", "song", "peak MiB", "time s"))
    for (seconds, name), (rss, secs) in results.items():
        print("%-18s %5ds %12.1f %10.2f" % (name, seconds, rss, secs))
    print()
    for seconds in RUNS:
        o, b, f = (results[(seconds, n)] for n, _ in programs)
        print("%4d s song: peak ours - fluidsynth %+.1f MiB (goal <= 16), ours / baseline %.2f; "
              "time ours / fluidsynth %.2f, ours / baseline %.2f"
              % (seconds, o[0] - f[0], o[0] / b[0], o[1] / f[1], o[1] / b[1]))
    flat = results[(600, programs[0][0])][0] - results[(60, programs[0][0])][0]
    print("growth of our peak from 60 s to 600 s: %+.1f MiB (baseline %+.1f MiB, fluidsynth %+.1f MiB)"
          % (flat, results[(600, programs[1][0])][0] - results[(60, programs[1][0])][0],
             results[(600, programs[2][0])][0] - results[(60, programs[2][0])][0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
