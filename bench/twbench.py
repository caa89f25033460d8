"""What the player's benchmark scripts share: an X server and a PulseAudio
server of their own, the player started in a folder of its own, its window
found as soon as it is visible, clicks on its buttons, the sound it makes, and
what the process costs while it runs.

Every process is started here, kept by its pid and ended by that pid.
"""

import os
import shutil
import signal
import statistics
import struct
import subprocess
import tempfile
import threading
import time

from Xlib import X, display as xdisplay

TWIPS_PER_PIXEL = 15
# Centres of two transport buttons (735 twips square, tops at 60 twips).
PLAY_BUTTON = ((2040 + 367) // TWIPS_PER_PIXEL, (60 + 367) // TWIPS_PER_PIXEL)
STOP_BUTTON = ((3720 + 367) // TWIPS_PER_PIXEL, (60 + 367) // TWIPS_PER_PIXEL)
FLUID_R3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2"


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def smf(events, division=768):
    """A format-0 file of (tick, bytes) events."""
    track = bytearray()
    now = 0
    for tick, data in sorted(events, key=lambda e: e[0]):
        track += varlen(tick - now) + data
        now = tick
    track += varlen(0) + b"\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) +
            bytes(track))


def organ_song(first_tick, quarters=16):
    """A loud organ chord from first_tick on, held for that many quarter notes."""
    events = [(0, b"\xc0\x13")]
    for key in (60, 64, 67):
        events.append((first_tick, bytes([0x90, key, 127])))
        events.append((first_tick + 768 * quarters, bytes([0x80, key, 0])))
    return smf(events)


class Processes:
    """Child processes ended by their pids, in reverse order of starting."""

    def __init__(self):
        self.children = []

    def start(self, args, **kwargs):
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kwargs)
        self.children.append(p)
        return p

    def stop(self, p, sig=signal.SIGTERM, timeout=5.0):
        if p.poll() is None:
            p.send_signal(sig)
            try:
                p.wait(timeout)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if p in self.children:
            self.children.remove(p)

    def stop_all(self):
        for p in reversed(list(self.children)):
            self.stop(p)


def wait_for(ready, limit, step=0.01):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if ready():
            return True
        time.sleep(step)
    return False


class Stage:
    """Xvfb, a session bus and a private PulseAudio server with a null sink, for one run."""

    def __init__(self):
        self.procs = Processes()
        self.folder = tempfile.mkdtemp(prefix="tw-bench-")
        self.env = dict(os.environ)
        self.display_number = next(n for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        self.env["DISPLAY"] = f":{self.display_number}"
        runtime = os.path.join(self.folder, "run")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["HOME"] = self.folder
        self.env.pop("PULSE_SERVER", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def __enter__(self):
        self.procs.start(["Xvfb", self.env["DISPLAY"], "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{self.display_number}"), 10):
            raise RuntimeError("Xvfb did not start")
        # A session bus, as on a desktop: without one every Qt program starts
        # dbus-launch on its own, which costs each of them about 0.3 s.
        bus = self.procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.pulse = self.procs.start(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
             "--use-pid-file=no", "--load=module-null-sink sink_name=twnull rate=44100",
             "--load=module-native-protocol-unix"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ok = wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL).returncode == 0, 10, 0.1)
        if not ok:
            raise RuntimeError("pulseaudio did not start")
        subprocess.run(["pactl", "set-default-sink", "twnull"], env=self.env, check=True)
        self.x = xdisplay.Display(self.env["DISPLAY"])
        return self

    def __exit__(self, *exc):
        self.x.close()
        self.procs.stop_all()
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def launch(self, program, args=(), extra_env=None, copy=True):
        """Starts program in a folder of its own (its settings file lives beside it)."""
        if copy:
            home = tempfile.mkdtemp(dir=self.folder)
            target = os.path.join(home, os.path.basename(program))
            shutil.copy2(program, target)
            program = target
        env = dict(self.env)
        env.update(extra_env or {})
        return self.procs.start([program, *args], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def visible_window(self, pid):
        """The process's viewable top-level window, or None."""
        pid_atom = self.x.intern_atom("_NET_WM_PID")
        for w in self.x.screen().root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                prop = w.get_full_property(pid_atom, X.AnyPropertyType)
            except Exception:  # the window went away while we looked
                continue
            if prop is not None and prop.value and prop.value[0] == pid:
                return w
        return None

    def wait_window(self, p, limit=30.0):
        found = []
        wait_for(lambda: found.append(self.visible_window(p.pid)) or found[-1] is not None, limit, 0.002)
        return found[-1] if found and found[-1] is not None else None

    def streams_of(self, pid):
        """The process's playback streams open on the sound server."""
        out = subprocess.run(["pactl", "list", "sink-inputs"], env=self.env, capture_output=True,
                             text=True).stdout
        return out.count(f'application.process.id = "{pid}"')

    def click(self, window, point):
        # Without a window manager the players' windows lie at the same place,
        # the last one shown on top: the window is raised first, or the click
        # lands on whichever lies over it.
        subprocess.run(["xdotool", "windowraise", str(window.id), "mousemove", "--window", str(window.id),
                        str(point[0]), str(point[1]), "click", "1"], env=self.env, check=True)


class SinkListener:
    """Reads the null sink's monitor as it plays and notes when sound comes."""

    CHUNK = 64  # frames

    def __init__(self, stage):
        self.stage = stage
        self.sounds = []  # monotonic times of chunks that were not silent
        self.proc = stage.procs.start(
            ["parec", "-d", "twnull.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
             "--latency-msec=5"], env=stage.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        size = self.CHUNK * 4
        while True:
            data = self.proc.stdout.read(size)
            if not data:
                return
            now = time.monotonic()
            if any(data):
                self.sounds.append(now)

    def first_sound_after(self, t0, limit=10.0):
        found = []

        def heard():
            found[:] = [t for t in list(self.sounds) if t >= t0][:1]
            return bool(found)

        wait_for(heard, limit, 0.002)
        return found[0] - t0 if found else None

    def close(self):
        self.stage.procs.stop(self.proc)


def thread_costs(pid):
    """{thread id: (name, cpu seconds, context switches)} of every thread of the process now."""
    costs = {}
    task_dir = f"/proc/{pid}/task"
    for tid in os.listdir(task_dir):
        try:
            with open(f"{task_dir}/{tid}/schedstat") as f:
                cpu = int(f.read().split()[0]) / 1e9
            with open(f"{task_dir}/{tid}/comm") as f:
                name = f.read().strip()
            switches = 0
            with open(f"{task_dir}/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:  # a thread that ended meanwhile
            continue
        costs[tid] = (name, cpu, switches)
    return costs


def cost_between(before, after):
    """(cpu seconds, context switches, threads that came or went) between two thread_costs."""
    cpu = switches = 0
    for tid, (_, c1, s1) in after.items():
        _, c0, s0 = before.get(tid, ("", 0.0, 0))
        cpu += c1 - c0
        switches += s1 - s0
    return cpu, switches, len(set(before) ^ set(after))


def stat_cpu_seconds(pid):
    """utime + stime of the whole process, from /proc/PID/stat (clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def median(values):
    return statistics.median(values) if values else float("nan")
