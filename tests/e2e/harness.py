"""Runs the real tunewheel executable as a user does, for end-to-end tests.

A Session owns a private X server (Xvfb), session bus (dbus-daemon) and sound
server (PulseAudio with a null sink), a home folder, and every process it
starts. Everything it starts is stopped by its pid when the session ends, and
the session then checks that no process carrying its mark is left.

    with Session() as s:
        song = s.write_file("song.mid", smf_bytes)
        rec = s.record()
        player = s.start_player([song], settings=uif_bytes)
        player.wait_window()
        rec.wait_until(lambda r: r.first_sound() is not None, 5, "sound")
        player.close()
        assert player.wait_exit() == 0

Waits take deadlines; nothing sleeps for a fixed time.

What a test has:
- Session: write_file(rel, bytes) -> path; record() -> Recorder;
  start_player(args, settings=bytes, env={...}) -> Player (the SoundFont is
  TimGM6mb unless env names another); run(argv) for short clients (pactl,
  playerctl; the session bus is in env DBUS_SESSION_BUS_ADDRESS); bus() -> a
  direct client of the session bus (bus.py); start(name, argv) for
  long-running helpers; sink_inputs(), wait_sink_inputs(); stop(proc);
  display; env.
- Player (player.py): wait_window(), wait_box(), title(), geometry(),
  size_hints(), windows(), boxes(), click(left, top) in twips, key(name),
  press(keys, window) as typed on the keyboard, close() through
  WM_DELETE_WINDOW, wait_exit(), running(), settings_bytes(), stderr().
  Windows are read over an X connection of the test's own.
- Recorder (recorder.py): at(monotonic), now(), seconds(), rms(start, end),
  profile(block), first_sound(), runs(), wait_until(pred), wait_sound(),
  wait_silence(), wait_recorded(), describe(), stop().
"""

import ctypes
import os
import random
import shutil
import signal
import subprocess
import tempfile
import uuid

from Xlib import display as Xdisplay, error as Xerror

from player import Player
from recorder import Recorder
from waits import read_line, wait_for

SINK = "tw_e2e"
# Every player of the tests loads this small SoundFont unless a test names
# another: it loads in a moment, where the default may be a 141 MB one.
SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
SOUND_SERVER_TRIES = 3
X_SERVER_TRIES = 5
STOP_GRACE_SECONDS = 5.0

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
# No service folders: nothing can be started on demand behind the session's back.


_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _end_with_parent():
    """Runs in the child: a test killed by ctest's timeout takes its
    processes with it instead of leaving them running."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class Session:
    """A private desktop and sound server for one test; use it with `with`."""

    def __init__(self, executable=None, screen="1024x768x24"):
        self.executable = executable or os.environ.get("TUNEWHEEL_EXE")
        if not self.executable or not os.path.isfile(self.executable):
            raise RuntimeError("TUNEWHEEL_EXE must name the built tunewheel executable")
        self.screen = screen
        self.mark = uuid.uuid4().hex
        self.dir = tempfile.mkdtemp(prefix="tw-e2e-")
        self._procs = []  # (name, Popen), in start order
        self._players = 0
        self._player_objects = []
        self.display = None
        self.x_server = None
        self.env = {}

    # -- life cycle --------------------------------------------------------

    def __enter__(self):
        try:
            self._prepare_folders()
            self._start_x()
            self._start_bus()
            self._start_sound_server()
        except BaseException:
            self.stop_all()
            print(f"e2e: session could not start; its files are kept in {self.dir}")
            raise
        return self

    def __exit__(self, kind, value, trace):
        leftovers = self.stop_all()
        keep = kind is not None or os.environ.get("TW_E2E_KEEP")
        if keep:
            print(f"e2e: session files kept in {self.dir}")
        else:
            shutil.rmtree(self.dir, ignore_errors=True)
        if leftovers and kind is None:
            raise AssertionError(f"processes left running after the session: {leftovers}")
        return False

    def stop_all(self):
        """Stops every process started, newest first; returns the pids that had
        to be found by the session's mark (there should be none)."""
        for player in self._player_objects:
            player.disconnect()
        for name, proc in reversed(self._procs):
            self._stop(proc)
        self._procs.clear()
        leftovers = self._marked_pids()
        for pid in leftovers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return leftovers

    def _stop(self, proc):
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(STOP_GRACE_SECONDS)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if proc.stdout:
            proc.stdout.close()

    def _marked_pids(self):
        """Pids of processes whose environment holds this session's mark."""
        needle = f"TW_E2E_SESSION={self.mark}".encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if needle in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
        return found

    # -- pieces ------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def _prepare_folders(self):
        home = self.path("home")
        runtime = self.path("run")
        for folder in (home, runtime, self.path("home", ".config"), self.path("logs")):
            os.makedirs(folder, exist_ok=True)
        os.chmod(runtime, 0o700)
        client_conf = self.path("pulse-client.conf")
        with open(client_conf, "w") as f:
            # A client must never start a sound server of its own.
            f.write("autospawn = no\n")
        self.env = {
            "PATH": "/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_CONFIG_HOME": self.path("home", ".config"),
            "XDG_RUNTIME_DIR": runtime,
            "PULSE_CLIENTCONFIG": client_conf,
            "PULSE_SERVER": "unix:" + os.path.join(runtime, "pulse", "native"),
            "TW_E2E_SESSION": self.mark,
        }

    def start(self, name, argv, env=None, **popen):
        """Starts a process of the session; it is stopped when the session ends."""
        popen.setdefault("stdin", subprocess.DEVNULL)
        logs = []
        for stream, suffix in (("stdout", "out"), ("stderr", "err")):
            if stream not in popen:
                logs.append(open(self.path("logs", f"{name}.{suffix}"), "wb"))
                popen[stream] = logs[-1]
        popen.setdefault("preexec_fn", _end_with_parent)
        try:
            proc = subprocess.Popen(argv, env=env or self.env, **popen)
        finally:
            for log in logs:
                log.close()  # the child holds its own copy
        self._procs.append((name, proc))
        return proc

    def stop(self, proc):
        """Stops one process of the session by its pid."""
        self._stop(proc)
        self._procs = [(n, p) for n, p in self._procs if p is not proc]

    def run(self, argv, timeout=10, check=False):
        """Runs a short command (pactl, playerctl, xdotool) in the session."""
        return subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=timeout, check=check)

    def log(self, name):
        try:
            with open(self.path("logs", name), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def _start_x(self):
        errors = []
        for attempt in range(X_SERVER_TRIES):
            # A display number far above those that other programs pick by
            # counting up from 0; the server's lock file settles a clash, and
            # the next try takes another number.
            number = random.randrange(100, 900)
            read_end, write_end = os.pipe()
            try:
                proc = self.start(f"xvfb-{attempt}", ["Xvfb", f":{number}", "-displayfd", str(write_end),
                                                      "-screen", "0", self.screen, "-nolisten", "tcp"],
                                  pass_fds=(write_end,))
                os.close(write_end)
                write_end = None
                with os.fdopen(read_end, "rb") as reader:
                    read_end = None
                    ready = read_line(reader, 20, "Xvfb")  # written once it takes connections
                # A server that said it is ready but turns a client away (seen
                # once on a loaded machine) counts as a failed start: the
                # program under test must not be the first to find out.
                _check_display(":" + ready)
            except (TimeoutError, RuntimeError, OSError, Xerror.DisplayError) as error:
                errors.append(f":{number}: {error}")
                self.stop(proc)
                continue
            finally:
                for fd in (read_end, write_end):
                    if fd is not None:
                        os.close(fd)
            self.display = ":" + ready
            self.env["DISPLAY"] = self.display
            self.x_server = proc
            return
        raise RuntimeError(f"no X server in {X_SERVER_TRIES} tries: {errors}")

    def x_server_state(self):
        """How the X server stands, for failure messages."""
        code = self.x_server.poll()
        return "running" if code is None else f"ended with {code}"

    def _start_bus(self):
        folder = self.path("bus")
        os.makedirs(folder)
        config = self.path("bus.conf")
        with open(config, "w") as f:
            f.write(_BUS_CONFIG.format(dir=folder))
        proc = self.start("dbus", ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
                          stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(proc.stdout, 20, "dbus-daemon")

    def _start_sound_server(self):
        errors = []
        for attempt in range(SOUND_SERVER_TRIES):
            proc = self.start(f"pulseaudio-{attempt}", [
                "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--realtime=no",
                "--high-priority=no", "--log-target=stderr",
                f"--load=module-null-sink sink_name={SINK} rate=44100",
                "--load=module-native-protocol-unix auth-anonymous=1"])
            try:
                wait_for(lambda: proc.poll() is not None or self._sink_ready(), 15, "sound server",
                         interval=0.2)
                if proc.poll() is None:
                    return
                errors.append(f"ended with {proc.returncode}")
            except TimeoutError as error:
                errors.append(str(error))
            self.stop(proc)
        raise RuntimeError(f"the sound server did not start in {SOUND_SERVER_TRIES} tries: {errors}; "
                           + self.log(f"pulseaudio-{SOUND_SERVER_TRIES - 1}.err")[-2000:])

    def _sink_ready(self):
        try:
            result = self.run(["pactl", "list", "short", "sinks"], timeout=5)
        except subprocess.TimeoutExpired:
            return False
        return result.returncode == 0 and SINK in result.stdout

    # -- what tests use ----------------------------------------------------

    def write_file(self, relative, data):
        """Writes bytes into the session's folder; returns the absolute path."""
        full = self.path("files", relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        return full

    def record(self):
        """Starts recording what the player sends to the sound server."""
        return Recorder(self, SINK + ".monitor")

    def sink_inputs(self):
        """The sound server's playback streams, one short line each."""
        result = self.run(["pactl", "list", "short", "sink-inputs"], timeout=5)
        return [line for line in result.stdout.splitlines() if line.strip()]

    def wait_sink_inputs(self, timeout=20):
        """Waits until the sound server has a playback stream; returns the
        streams. pactl is a process of its own: asked four times a second."""
        return wait_for(self.sink_inputs, timeout, "a playback stream on the sound server", interval=0.25)

    def bus(self):
        """A client of the session bus (bus.py), connected directly."""
        from bus import SessionBus
        return SessionBus(self.env["DBUS_SESSION_BUS_ADDRESS"])

    def start_player(self, args=(), settings=None, env=None):
        """Starts a fresh copy of tunewheel in a folder of its own.

        args: the command-line arguments. settings: bytes of the settings file
        placed beside the copy before it starts (None: no file). env: more
        environment variables for the player only."""
        self._players += 1
        folder = self.path(f"app-{self._players}")
        os.makedirs(folder)
        exe = os.path.join(folder, "tunewheel")
        shutil.copy2(self.executable, exe)
        if settings is not None:
            with open(os.path.join(folder, "Tunewheel.UIF.ini"), "wb") as f:
                f.write(settings)
        player_env = dict(self.env, QT_QPA_PLATFORM="xcb", TUNEWHEEL_SOUNDFONT=SOUNDFONT)
        player_env.update(env or {})
        name = f"tunewheel-{self._players}"
        proc = self.start(name, [exe, *args], env=player_env, cwd=folder)
        player = Player(self, proc, folder, name)
        self._player_objects.append(player)
        return player


def _check_display(name):
    """Opens and closes one X connection to the display, as a client would."""
    connection = Xdisplay.Display(name)
    try:
        connection.get_input_focus()
    finally:
        connection.close()
