#!/usr/bin/python3
"""What a stopped player costs, and how soon a Play click sounds.

usage: idle_cost.py NEW_TUNEWHEEL OLD_TUNEWHEEL [SECONDS]

Both programs run side by side in one X server (Xvfb) with one private
PulseAudio server (a null sink), in folders of their own:

1. Stopped before the first song (started without a file) and stopped after
   a song (started with a file, then Stop clicked): after 3 s of settling,
   SECONDS (10) of CPU time (every thread's schedstat, and utime + stime of
   /proc/PID/stat, which also counts threads that ended) and thread wake-ups
   (voluntary + nonvoluntary context switches of every thread; a thread that
   ends or starts meanwhile is counted in "threads changed"). Goal for the new program: at most 0.2 % of a
   core and at most 10 wake-ups a second.
2. Play click to sound: from the click on Play (the song stopped 3 s before)
   to the first sample that is not silent on the null sink's monitor; the
   song's chord begins at tick 2, which both programs play. Median of ten
   clicks each, alternating; before each click the new program's stream has
   left the server (a cold start). Goal: the new program no slower than the
   old.
3. Stopped again, once the list has the keyboard focus (after the clicks on
   the buttons the port box has it, and its text caret blinks).
"""

import subprocess
import sys
import time

import twbench

# Long enough for the new program to close its output after a song (the
# release tail, then 1.5 s of quiet) on a busy machine.
SETTLE = 7.0
SETTLE_BETWEEN_CLICKS = 3.0
CLICKS = 10
LIST_ROW = (5520 // twbench.TWIPS_PER_PIXEL + 60, 8)


def measure(pid, seconds):
    before = twbench.thread_costs(pid)
    st0 = twbench.stat_cpu_seconds(pid)
    time.sleep(seconds)
    after = twbench.thread_costs(pid)
    st1 = twbench.stat_cpu_seconds(pid)
    cpu, switches, changed = twbench.cost_between(before, after)
    busiest = sorted(((s1 - before.get(t, ("", 0, 0))[2], name) for t, (name, _, s1) in after.items()),
                     reverse=True)[:3]
    return {"cpu%": 100 * cpu / seconds, "stat cpu%": 100 * (st1 - st0) / seconds,
            "wakeups/s": switches / seconds, "threads changed": changed,
            "busiest": ", ".join(f"{name} {n / seconds:.1f}/s" for n, name in busiest)}


def own_bus(stage):
    """The environment of a session bus of its own: a player finds no other
    player on it, so it does not hand its files to the one already running."""
    bus = stage.procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=stage.env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return {"DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip()}


def main():
    new, old = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    programs = {"new": new, "old": old}
    results = {}
    with twbench.Stage() as stage:
        song = stage.write("organ.mid", twbench.organ_song(2))
        listener = twbench.SinkListener(stage)
        running = {}
        for name, program in programs.items():
            p = stage.launch(program)
            if stage.wait_window(p) is None:
                raise RuntimeError(name + ": no window")
            time.sleep(SETTLE)
            results[(name, "before the first song")] = measure(p.pid, seconds)
            stage.procs.stop(p)
        buses = {name: own_bus(stage) for name in programs}
        for name, program in programs.items():
            p = stage.launch(program, [song], buses[name])
            window = stage.wait_window(p)
            if window is None:
                raise RuntimeError(name + ": no window")
            if listener.first_sound_after(time.monotonic() - 1.0, 20) is None:
                raise RuntimeError(name + ": the song started with the program is silent")
            stage.click(window, twbench.STOP_BUTTON)
            time.sleep(SETTLE)
            results[(name, "after Stop")] = measure(p.pid, seconds)
            running[name] = (p, window)
        latency = {name: [] for name in programs}
        for _ in range(CLICKS):
            for name, (p, window) in running.items():
                # A cold start: the old program's stream always runs; the new
                # program's has closed (the click must open it again).
                time.sleep(SETTLE_BETWEEN_CLICKS)
                twbench.wait_for(lambda: stage.streams_of(p.pid) == 0, 10.0, 0.2)
                t0 = time.monotonic()
                stage.click(window, twbench.PLAY_BUTTON)
                heard = listener.first_sound_after(t0)
                stage.click(window, twbench.STOP_BUTTON)
                if heard is None:
                    raise RuntimeError(name + ": Play made no sound")
                latency[name].append(heard)
        for name, (p, window) in running.items():
            # The port box has the keyboard focus after the clicks, and its
            # text caret blinks; a click on the list takes the focus there.
            stage.click(window, LIST_ROW)
        time.sleep(SETTLE)
        for name, (p, window) in running.items():
            results[(name, "after Stop, list focused")] = measure(p.pid, seconds)
        listener.close()

    print(f"Stopped, {seconds:g} s measured after {SETTLE:g} s of settling (goal: <= 0.2 % and <= 10/s)")
    print(f"{'program':8} {'state':24} {'CPU % (schedstat)':>18} {'CPU % (stat)':>13} {'wake-ups/s':>11} "
          f"{'threads changed':>16}   busiest threads")
    for (name, state), r in results.items():
        print(f"{name:8} {state:24} {r['cpu%']:18.3f} {r['stat cpu%']:13.2f} {r['wakeups/s']:11.1f} "
              f"{r['threads changed']:16}   {r['busiest']}")
    for state in ("before the first song", "after Stop", "after Stop, list focused"):
        n, o = results[("new", state)], results[("old", state)]

        def ratio(key):
            # Both at nothing is the best there is: equal.
            if o[key] == 0:
                return "1 (both 0)" if n[key] == 0 else "inf"
            return f"{n[key] / o[key]:.4f}"

        print(f"ratio new/old, {state}: CPU {ratio('stat cpu%')}, wake-ups {ratio('wakeups/s')}")
    print(f"Play click to sound, seconds ({CLICKS} clicks each, alternating; the new program's output closed):")
    for name, values in latency.items():
        print(f"  {name:4} median {twbench.median(values):.3f}  all {' '.join(f'{v:.3f}' for v in values)}")
    print(f"ratio new/old: {twbench.median(latency['new']) / twbench.median(latency['old']):.3f} (goal <= 1)")


if __name__ == "__main__":
    main()
