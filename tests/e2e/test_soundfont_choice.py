"""The user's own SoundFont: dropped on the window while a song plays, it
becomes the synthesizer's sound from the place the song has reached, and is
remembered; named on the command line it is used for the run."""

import array
import cmath
import math
import os
import statistics
import time
import unittest
import wave

import smf
from harness import Session
from test_sound_system import close_box
from waits import wait_for
from Xlib import X, display as Xdisplay
from Xlib.protocol import event as Xevent

PLAYER = "tunewheel"
SMALL_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
LARGE_SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
NOTE = 60
NOTE_HZ = 440.0 * 2 ** ((NOTE - 69) / 12)
PERIOD = 0.5  # one note every half second


def repeated_note(seconds):
    """Middle C on the piano every half second, held most of it."""
    events = []
    for start in range(0, smf.ticks(seconds), smf.ticks(PERIOD)):
        events += smf.notes(start, start + smf.ticks(0.4), [NOTE])
    return smf.song(events, smf.ticks(seconds))


def position(session):
    result = session.run(["playerctl", "-p", PLAYER, "position"], timeout=10)
    return float(result.stdout) if result.returncode == 0 and result.stdout.strip() else None


def drop_files(session, window, paths, at=(300, 150)):
    """Drops files on a window as a file manager does, through the X drag and
    drop protocol: enter, position, drop, then hand over the file list when
    the window asks for it. Returns whether the window took the drop."""
    d = Xdisplay.Display(session.display)
    try:
        atom = d.intern_atom
        root = d.screen().root
        source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        target = d.create_resource_object("window", window)
        uri_list = atom("text/uri-list")
        copy = atom("XdndActionCopy")
        source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)
        point = root.translate_coords(target, *at)

        def send(kind, data):
            message = Xevent.ClientMessage(window=target, client_type=atom(kind), data=(32, data))
            target.send_event(message, event_mask=X.NoEventMask)
            d.flush()

        text = "".join("file://" + p + "\r\n" for p in paths).encode()

        def wait_message(kind, seconds=10):
            """Waits for a message of that kind, handing the file list over
            whenever the window asks for it (it may ask before the drop, to
            see what is dragged)."""
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                while d.pending_events():
                    e = d.next_event()
                    if e.type == X.SelectionRequest:
                        e.requestor.change_property(e.property, e.target, 8, text)
                        reply = Xevent.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                                       target=e.target, property=e.property)
                        e.requestor.send_event(reply, event_mask=X.NoEventMask)
                        d.flush()
                    elif e.type == X.ClientMessage and e.client_type == atom(kind):
                        return e
                time.sleep(0.01)
            return None

        send("XdndEnter", [source.id, 5 << 24, uri_list, 0, 0])
        send("XdndPosition", [source.id, 0, (point.x << 16) | point.y, X.CurrentTime, copy])
        status = wait_message("XdndStatus")
        if status is None or not status.data[1][1] & 1:
            send("XdndLeave", [source.id, 0, 0, 0, 0])
            return False
        send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
        return wait_message("XdndFinished") is not None
    finally:
        d.close()


def mono(path):
    """The recording's samples, both channels mixed, full scale 1.0."""
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
        rate = w.getframerate()
    samples = array.array("h", frames)
    return [(samples[i] + samples[i + 1]) / 65536.0 for i in range(0, len(samples) - 1, 2)], rate


def timbre(samples, rate, start):
    """The share of each of the note's first twelve harmonics in one note's
    sound: one period of the song from `start` seconds (Goertzel per harmonic)."""
    first = int(start * rate)
    piece = samples[first:first + int(PERIOD * rate)]
    levels = []
    for k in range(1, 13):
        w = 2 * math.pi * k * NOTE_HZ / rate
        coefficient = 2 * math.cos(w)
        s1 = s2 = 0.0
        for x in piece:
            s1, s2 = x + coefficient * s1 - s2, s1
        levels.append(abs(s1 - cmath.exp(-1j * w) * s2))
    total = sum(levels) or 1.0
    return [level / total for level in levels]


def median_timbre(timbres):
    """Harmonic by harmonic, the median share of several notes' timbres."""
    return [round(statistics.median(levels), 3) for levels in zip(*timbres)]


class DroppedSoundFontTest(unittest.TestCase):
    def test_a_dropped_soundfont_changes_the_sound_of_the_song_that_plays(self):
        if not os.path.isfile(LARGE_SOUNDFONT):
            self.skipTest(LARGE_SOUNDFONT + " is not installed")
        with Session() as session:
            song = session.write_file("note.mid", repeated_note(60))
            # The SoundFont of the start: the small one, by the user's earlier choice.
            choice = session.path("home", ".config", "tunewheel", "soundfont")
            os.makedirs(os.path.dirname(choice))
            with open(choice, "w") as f:
                f.write(SMALL_SOUNDFONT + "\n")
            recording = session.record()
            player = session.start_player([song])
            player.wait_window()
            recording.wait_sound(20, after=0.0)
            recording.wait_recorded(recording.now() + 3.0)
            before = recording.now()
            before_position = position(session)
            self.assertTrue(drop_files(session, player.window, [LARGE_SOUNDFONT]), "the window refused the drop")
            dropped = recording.now()
            # Remembered once it has loaded: from then on the new SoundFont plays.
            def remembered():
                with open(choice) as f:
                    return f.read() == LARGE_SOUNDFONT + "\n"

            wait_for(remembered, 60, "the new SoundFont remembered")
            loaded = recording.now()
            recording.wait_recorded(loaded + 3.0)
            after_position = position(session)
            recording.stop()
            self.assertEqual(player.boxes(), [], "a message came")
            self.assertEqual(player.windows(), [player.window])
            player.close()
            self.assertEqual(player.wait_exit(), 0)

            samples, rate = mono(session.path("logs", "record.wav"))
            old = [timbre(samples, rate, before - 2.5 + i * 0.25)[:5] for i in range(9)]
            new = [timbre(samples, rate, loaded + 0.5 + i * 0.25)[:5] for i in range(9)]
            old_typical, new_typical = median_timbre(old), median_timbre(new)
            spread = statistics.median(sum(abs(x - y) for x, y in zip(t, old_typical)) for t in old)
            change = sum(abs(x - y) for x, y in zip(new_typical, old_typical))
            self.assertGreater(change, 2 * spread + 0.1,
                               f"the sound did not change: before {old_typical}, after {new_typical}")
            # The song went on all along, in time; a note that sounded when the
            # new SoundFont came in is struck again with its next start (at most
            # a note's length of silence, as a seek gives).
            self.assertAlmostEqual(after_position - before_position, recording.seconds() - before, delta=1.5)
            runs = [r for r in recording.runs(bridge=PERIOD + 0.1) if r[1] >= before and r[0] <= loaded + 3.0]
            self.assertEqual(len(runs), 1, f"the sound broke off: {recording.runs()} dropped at {dropped:.1f}")


class CommandLineSoundFontTest(unittest.TestCase):
    def test_the_soundfont_named_for_the_run_comes_before_the_variable(self):
        with Session() as session:
            song = session.write_file("note.mid", repeated_note(10))
            with open(SMALL_SOUNDFONT, "rb") as f:
                whole = f.read()
            mine = session.write_file("sf/mio.sf2", whole)
            broken = session.write_file("sf/rotto.sf2", whole[:50_000])
            recording = session.record()
            player = session.start_player(["--soundfont", mine, song], env={"TUNEWHEEL_SOUNDFONT": broken})
            player.wait_window()
            recording.wait_sound(20, after=0.0)
            self.assertNotIn("SoundFont", player.stderr(), "the variable's SoundFont was tried")
            self.assertEqual(player.boxes(), [])
            # For this run only: nothing is remembered.
            self.assertFalse(os.path.exists(session.path("home", ".config", "tunewheel", "soundfont")))
            recording.stop()
            player.close()
            self.assertEqual(player.wait_exit(), 0)

            # Named for the run and broken: the next of the search order plays, and the user is told.
            recording = session.record()
            player = session.start_player(["--soundfont=" + broken, song], env={"TUNEWHEEL_SOUNDFONT": mine})
            player.wait_window()
            recording.wait_sound(20, after=0.0)
            wait_for(lambda: "Suona invece" in player.stderr(), 10, "the notice")
            self.assertIn(f"tunewheel: Impossibile caricare il SoundFont {broken}: il file è danneggiato. "
                          f"Suona invece il SoundFont {mine}.", player.stderr())
            recording.stop()
            wait_for(lambda: player.boxes(), 10, "the message box")
            close_box(session, player.boxes()[0][0])
            wait_for(lambda: not player.boxes(), 10, "the message closed")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
