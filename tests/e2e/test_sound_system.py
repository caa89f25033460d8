"""The player and the sound system around it: a sound server that dies and
comes back, a stream the server takes away, SoundFonts that fail to load."""

import ctypes
import os
import shutil
import signal
import time
import unittest

import smf
from Xlib import X, display as Xdisplay
from Xlib.protocol import event as Xevent
from harness import SINK, Session
from player import Player
from recorder import SILENCE
from waits import wait_for

PLAYER = "tunewheel"
SMALL_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
SOUNDFONT_FOLDER = "/usr/share/sounds/sf2"
# The sound is back this soon after the server is.
BACK_WITHIN = 3.0


def steady_song(seconds):
    """A note every quarter second, each held a fifth of a second, for the
    whole song: sound that never pauses for long."""
    events = []
    step = smf.ticks(0.25)
    for start in range(0, smf.ticks(seconds), step):
        events += smf.notes(start, start + smf.ticks(0.2), [60 + (start // step) % 12])
    return smf.song(events, smf.ticks(seconds))


def position(session):
    """The song's position in seconds, as the desktop's media controls read it."""
    result = session.run(["playerctl", "-p", PLAYER, "position"], timeout=10)
    return float(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def status(session):
    result = session.run(["playerctl", "-p", PLAYER, "status"], timeout=10)
    return result.stdout.strip() if result.returncode == 0 else None


def server_pid(session):
    with open(session.path("run", "pulse", "pid")) as f:
        return int(f.read().split()[0])


def start_server(session, name):
    """Starts a sound server on the session's socket, as the session's first one."""
    proc = session.start(name, [
        "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--realtime=no", "--high-priority=no",
        "--log-target=stderr", f"--load=module-null-sink sink_name={SINK} rate=44100",
        "--load=module-native-protocol-unix auth-anonymous=1"])

    def ready():
        if proc.poll() is not None:
            raise RuntimeError("the sound server ended: " + session.log(name + ".err")[-2000:])
        result = session.run(["pactl", "list", "short", "sinks"], timeout=5)
        return result.returncode == 0 and SINK in result.stdout

    wait_for(ready, 15, "the sound server again")
    return proc


def close_box(session, window):
    """Closes a message box as a window manager's close button does; a box
    that has not taken that request yet gets its OK button clicked (the button
    sits at its lower right corner)."""
    connection = Xdisplay.Display(session.display)
    try:
        box = connection.create_resource_object("window", window)
        size = box.get_geometry()  # before the request: the box may be gone at once
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        message = Xevent.ClientMessage(window=box, client_type=connection.intern_atom("WM_PROTOCOLS"),
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        box.send_event(message, event_mask=X.NoEventMask)
        connection.flush()
    finally:
        connection.close()

    def gone():
        return session.run(["xdotool", "getwindowname", str(window)]).returncode != 0 or \
            session.run(["xdotool", "search", "--onlyvisible", "--name", "."]).stdout.split().count(str(window)) == 0

    try:
        wait_for(gone, 3, "the message box closed")
    except TimeoutError:
        session.run(["xdotool", "mousemove", "--window", str(window), str(size.width - 50), str(size.height - 24),
                     "click", "1"])


def kill_sink_input(session, index):
    """Has the sound server end one playback stream, as it does when it takes
    a stream away (this machine's pactl has no command for it): libpulse's own
    call, made as any client makes it. Returns whether the server did it."""
    pulse = ctypes.CDLL("libpulse.so.0")
    pulse.pa_mainloop_new.restype = ctypes.c_void_p
    pulse.pa_mainloop_get_api.restype = ctypes.c_void_p
    pulse.pa_mainloop_get_api.argtypes = [ctypes.c_void_p]
    pulse.pa_mainloop_iterate.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
    pulse.pa_mainloop_free.argtypes = [ctypes.c_void_p]
    pulse.pa_context_new.restype = ctypes.c_void_p
    pulse.pa_context_new.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    pulse.pa_context_connect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
    pulse.pa_context_get_state.argtypes = [ctypes.c_void_p]
    pulse.pa_context_disconnect.argtypes = [ctypes.c_void_p]
    pulse.pa_context_unref.argtypes = [ctypes.c_void_p]
    pulse.pa_context_kill_sink_input.restype = ctypes.c_void_p
    pulse.pa_context_kill_sink_input.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p]
    pulse.pa_operation_get_state.argtypes = [ctypes.c_void_p]
    pulse.pa_operation_unref.argtypes = [ctypes.c_void_p]
    ready, failed, running, no_autospawn = 4, 5, 0, 1
    loop = pulse.pa_mainloop_new()
    context = pulse.pa_context_new(pulse.pa_mainloop_get_api(loop), b"tw-e2e")
    try:
        pulse.pa_context_connect(context, session.env["PULSE_SERVER"].encode(), no_autospawn, None)
        deadline = time.monotonic() + 5
        while pulse.pa_context_get_state(context) not in (ready, failed) and time.monotonic() < deadline:
            pulse.pa_mainloop_iterate(loop, 1, None)
        if pulse.pa_context_get_state(context) != ready:
            return False
        operation = pulse.pa_context_kill_sink_input(context, index, None, None)
        while pulse.pa_operation_get_state(operation) == running and time.monotonic() < deadline:
            pulse.pa_mainloop_iterate(loop, 1, None)
        pulse.pa_operation_unref(operation)
        return True
    finally:
        pulse.pa_context_disconnect(context)
        pulse.pa_context_unref(context)
        pulse.pa_mainloop_free(loop)


class PositionWatch:
    """Reads the position while something happens around the player, and
    says whether it moved all along."""

    def __init__(self, session):
        self.session = session
        self.readings = []  # (monotonic, position)

    def read(self):
        p = position(self.session)
        if p is not None:
            self.readings.append((time.monotonic(), p))
        return p

    def stalls(self, longest=1.5):
        """Stretches of more than `longest` seconds in which the position did not move."""
        found = []
        since = None
        for (t0, p0), (t1, p1) in zip(self.readings, self.readings[1:]):
            if p1 > p0:
                since = None
            else:
                since = since if since is not None else t0
                if t1 - since > longest:
                    found.append((round(since - self.readings[0][0], 1), round(t1 - self.readings[0][0], 1)))
        return found


class ServerComesBackTest(unittest.TestCase):
    """The sound server dies (or takes the stream) while a song plays: the song
    goes on silently in time, and is heard again from where it has got to once
    the server plays again, with nothing asked of the user."""

    def start_playing(self, session):
        song = session.write_file("steady.mid", steady_song(60))
        recording = session.record()
        player = session.start_player([song], env={"TUNEWHEEL_SOUNDFONT": SMALL_SOUNDFONT})
        player.wait_window()
        recording.wait_sound(20, after=0.0)
        wait_for(lambda: status(session) == "Playing", 15, "the media controls saying Playing")
        return player, recording

    def test_the_server_killed_and_started_again(self):
        with Session() as session:
            player, recording = self.start_playing(session)
            watch = PositionWatch(session)
            wait_for(lambda: (watch.read() or 0) > 1.0, 10, "the song at 1 s")
            os.kill(server_pid(session), signal.SIGKILL)
            recording.stop()
            killed = time.monotonic()
            # The server stays away for three seconds; the song must go on meanwhile.
            wait_for(lambda: watch.read() is not None and time.monotonic() - killed > 3.0, 10,
                     "three seconds without a sound server")
            os.remove(session.path("run", "pulse", "pid"))  # a stale one stops the new server
            start_server(session, "pulseaudio-again")
            back = time.monotonic()
            again = session.record()
            try:
                heard = again.wait_sound(10, after=0.0)
            except TimeoutError:
                self.fail("no sound after the server came back: " + again.describe())
            delay = heard - again.at(back)
            self.assertLess(delay, BACK_WITHIN, again.describe())
            wait_for(lambda: watch.read() is not None and time.monotonic() - back > 2.0, 10, "two more seconds")
            self.assertEqual(watch.stalls(), [], f"the position stood still: {watch.readings}")
            first, last = watch.readings[0], watch.readings[-1]
            # In time all along: what the song moved is the time that passed.
            self.assertAlmostEqual(last[1] - first[1], last[0] - first[0], delta=1.0, msg=str(watch.readings))
            self.assertEqual(status(session), "Playing")
            self.assertEqual(player.boxes(), [], "the user was told about it")
            again.stop()
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_the_stream_taken_by_the_server(self):
        with Session() as session:
            player, recording = self.start_playing(session)
            watch = PositionWatch(session)
            wait_for(lambda: (watch.read() or 0) > 1.0, 10, "the song at 1 s")
            streams = session.sink_inputs()
            self.assertEqual(len(streams), 1, streams)  # the player's
            self.assertTrue(kill_sink_input(session, int(streams[0].split()[0])))
            self.assertNotIn(streams[0], session.sink_inputs())
            taken = recording.now()
            taken_at = time.monotonic()
            # The sound stops (the last buffers played), then comes back.
            gap = recording.wait_until(lambda r: next((t for t in (taken + i * 0.1 for i in range(40))
                                                       if t + 0.1 <= r.seconds() and r.rms(t, t + 0.1) < SILENCE),
                                                      None), 10, "the sound stopping")
            try:
                heard = recording.wait_sound(10, after=gap)
            except TimeoutError:
                self.fail("no sound after the stream was taken: " + recording.describe())
            self.assertLess(heard - taken, BACK_WITHIN, recording.describe())
            wait_for(lambda: watch.read() is not None and time.monotonic() - taken_at > 3.0, 10, "three seconds")
            self.assertEqual(watch.stalls(), [], f"the position stood still: {watch.readings}")
            first, last = watch.readings[0], watch.readings[-1]
            self.assertAlmostEqual(last[1] - first[1], last[0] - first[0], delta=1.0, msg=str(watch.readings))
            self.assertEqual(player.boxes(), [], "the user was told about it")
            recording.stop()
            player.close()
            self.assertEqual(player.wait_exit(), 0)


def broken_soundfont(session, name):
    """The first 50 kB of a real SoundFont: its header is right, the rest is missing."""
    with open(SMALL_SOUNDFONT, "rb") as f:
        return session.write_file(name, f.read(50_000))


def start_without_usual_soundfonts(session, args, usual, env):
    """Starts the player in a world where the usual SoundFont folder holds
    copies of the files of `usual` (name -> file) and nothing else: a mount
    namespace of the player's own, where a folder of the test's is bound there."""
    folder = session.path("usual-sf2")
    os.makedirs(folder, exist_ok=True)
    for name, source in usual.items():
        shutil.copyfile(source, os.path.join(folder, name))
    app = session.path("app-unshared")
    os.makedirs(app, exist_ok=True)
    exe = os.path.join(app, "tunewheel")
    shutil.copy2(session.executable, exe)
    script = f"mount --bind '{folder}' '{SOUNDFONT_FOLDER}' && exec \"$0\" \"$@\""
    player_env = dict(session.env, QT_QPA_PLATFORM="xcb", **env)
    # A user namespace only where mounting needs one.
    unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
    proc = session.start("tunewheel-unshared", [*unshare, "sh", "-c", script, exe, *args],
                         env=player_env, cwd=app)
    return Player(session, proc, app, "tunewheel-unshared")


class BrokenSoundFontTest(unittest.TestCase):
    """A SoundFont that fails to load gives way to the next one, and the user
    is told which one plays; with none that loads, the song stops and the user
    is told what to install."""

    def test_the_next_soundfont_plays_and_the_user_is_told_once(self):
        with Session() as session:
            broken = broken_soundfont(session, "broken.sf2")
            song = session.write_file("steady.mid", steady_song(20))
            recording = session.record()
            player = start_without_usual_soundfonts(
                session, [song], {"default-GM.sf2": broken, "TimGM6mb.sf2": SMALL_SOUNDFONT},
                {"TUNEWHEEL_SOUNDFONT": broken})
            player.wait_window()
            try:
                recording.wait_sound(20, after=0.0)
            except TimeoutError:
                self.fail("the song was not heard: " + recording.describe() + player.stderr()[-2000:])
            wait_for(lambda: player.boxes(), 10, "the message about the SoundFont")
            said = [line for line in player.stderr().splitlines() if "SoundFont" in line]
            self.assertEqual(said, [f"tunewheel: Impossibile caricare il SoundFont {broken}: il file è danneggiato. "
                                    f"Impossibile caricare il SoundFont {SOUNDFONT_FOLDER}/default-GM.sf2: "
                                    "il file è danneggiato. Suona invece il SoundFont "
                                    f"{SOUNDFONT_FOLDER}/TimGM6mb.sf2."])
            self.assertEqual(len(player.boxes()), 1)
            self.assertEqual(status(session), "Playing")
            recording.stop()
            close_box(session, player.boxes()[0][0])
            wait_for(lambda: not player.boxes(), 10, "the message closed")
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_with_none_that_loads_the_song_stops_and_says_what_to_install(self):
        with Session() as session:
            broken = broken_soundfont(session, "broken.sf2")
            song = session.write_file("steady.mid", steady_song(20))
            recording = session.record()
            player = start_without_usual_soundfonts(session, [song], {"default-GM.sf2": broken},
                                                    {"TUNEWHEEL_SOUNDFONT": broken})
            # The message comes once the SoundFonts have failed: after the
            # window shows, or, when they fail while it loads (a busy machine
            # shows it late), before it, which then shows once it is answered.
            def message():
                main = set(player._own_windows("^Tunewheel", main_only=True))
                return [w for w in player.windows() if w not in main]

            box = wait_for(message, 30, "the message about the SoundFont")[0]
            said = [line for line in player.stderr().splitlines() if "SoundFont" in line]
            self.assertEqual(len(said), 1, said)
            self.assertIn("Installare il pacchetto timgm6mb-soundfont", said[0])
            self.assertNotIn("fluid", said[0].lower().replace("fluidr3", ""))
            # Stopped, as the Stop command stops: the media controls say so and the time stands.
            wait_for(lambda: status(session) == "Stopped", 10, "the media controls saying Stopped")
            before = position(session)
            recording.wait_recorded(recording.now() + 1.0)
            self.assertEqual(position(session), before)
            self.assertLess(recording.rms(0, recording.seconds()), SILENCE, recording.describe())
            recording.stop()
            close_box(session, box)
            player.wait_window()
            wait_for(lambda: not player.boxes(), 10, "the message closed")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
