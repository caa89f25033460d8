"""What users meet every day, on the real program: a file that is not there,
settings kept from one run to the next, the desktop following every change,
the file names the player promises, and a list that plays on without sound."""

import os
import signal
import time
import unittest

import dbus

import smf
import uif
from harness import Session
from waits import wait_for

TWIPS_PER_PIXEL = 15
# The Loop button's middle and the volume knob's middle, in twips, as the
# window's layout places them.
LOOP_BUTTON = (4560 + 735 // 2, 60 + 735 // 2)
VOLUME_KNOB = (3180 + 630 // 2, 2280 + 315 // 2)


def named_song(name, seconds, key=60):
    """A song of the given length with one note, whose track carries a name
    (None: none, so the player shows the file's name)."""
    end = smf.ticks(seconds)
    events = smf.notes(smf.ticks(0.1), end - smf.ticks(0.3), [key])
    if name is not None:
        text = name.encode("utf-8")
        events.insert(0, (0, b"\xff\x03" + bytes([len(text)]) + text))
    return smf.song(events, end)


def title_of(bus):
    return (bus.get("Metadata") or {}).get("xesam:title")


class MissingFileTest(unittest.TestCase):
    def test_a_missing_file_on_the_command_line_is_reported_and_the_player_goes_on(self):
        with Session() as session:
            missing = session.path("files", "nowhere.mid")
            player = session.start_player([missing])
            # The window shows, then the box that says why its song did not open.
            player.wait_window()
            box, title = player.wait_box()
            self.assertEqual(title, "Tunewheel")
            self.assertTrue(player.running())
            # Return answers the box's one button; the player goes on.
            player.press("Return", box)
            wait_for(lambda: not player.boxes(), 10, "the box gone")
            self.assertEqual(player.title(), "Tunewheel 1.0 (15)")
            bus = session.bus()
            bus.wait_property("PlaybackStatus", "Stopped", 15)
            self.assertEqual(bus.get("Metadata"), {"mpris:trackid": "/org/mpris/MediaPlayer2/TrackList/NoTrack"})
            self.assertTrue(player.running())
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_a_song_opened_from_the_desktop_while_the_start_up_box_is_open_plays_after_it(self):
        with Session() as session:
            song = session.write_file("later.mid", named_song(None, 8))
            player = session.start_player([session.path("files", "nowhere.mid")])
            player.wait_window()
            box, _ = player.wait_box()
            # A file manager's "open with", while the user has not read the box.
            bus = session.bus()
            bus.call("OpenUri", "s", ("file://" + song,))
            self.assertEqual([b for b, _ in player.boxes()], [box])
            player.press("Return", box)
            # The song is neither lost nor undone by the start-up: it plays.
            bus.wait_property("PlaybackStatus", "Playing", 15)
            self.assertEqual(bus.get("Metadata")["xesam:url"], "file://" + song)
            self.assertEqual(player.boxes(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class SettingsTest(unittest.TestCase):
    """Loop and volume changed through the real program come back at the next start."""

    def test_loop_and_volume_changed_in_the_program_come_back_after_a_restart(self):
        with Session() as session:
            song = session.write_file("song.mid", named_song("Brano", 30))
            player = session.start_player([song])  # no settings: Loop pressed
            player.wait_window()
            bus = session.bus()
            bus.wait_property("PlaybackStatus", "Playing", 15)
            self.assertEqual(bus.get("LoopStatus"), "Playlist")
            player.click(*LOOP_BUTTON)  # released by the mouse
            bus.wait_property("LoopStatus", "None", 10)
            bus.set("Volume", dbus.Double(0.25))  # by the desktop's media controls
            bus.wait_property("Volume", 0.25, 10)
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            saved = player.settings_bytes()
            records = dict(uif.read_records(saved))
            self.assertEqual(records["LoopMode"], "0")
            self.assertEqual(records["Volume"], "2092.5")  # a quarter of the knob's travel

            again = session.start_player([song], settings=saved)
            again.wait_window()
            bus.wait_property("PlaybackStatus", "Playing", 15)
            self.assertEqual(bus.get("LoopStatus"), "None")
            self.assertEqual(bus.get("Volume"), 0.25)
            again.close()
            self.assertEqual(again.wait_exit(), 0)

    def test_a_termination_signal_saves_the_settings_as_closing_does(self):
        with Session() as session:
            player = session.start_player()
            player.wait_window()
            bus = session.bus()
            bus.wait_property("LoopStatus", "Playlist", 15)
            player.click(*LOOP_BUTTON)
            bus.wait_property("LoopStatus", "None", 10)
            os.kill(player.pid, signal.SIGTERM)  # as a session that logs out sends it
            self.assertEqual(player.wait_exit(), 0)
            records = dict(uif.read_records(player.settings_bytes()))
            self.assertEqual(records["LoopMode"], "0")
            self.assertEqual(records["Volume"], "3180")


class AnnouncementsTest(unittest.TestCase):
    """A client of the bus that only listens sees every change, whoever made it."""

    def test_metadata_volume_loop_and_seeks_are_announced_on_the_bus(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Uno", 30))
            second = session.write_file("second.mid", named_song("Due", 30))
            bus = session.bus()
            bus.watch()
            player = session.start_player([first, second], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            bus.wait_signal(lambda s: s.member == "PropertiesChanged"
                            and (s.args[1].get("Metadata") or {}).get("xesam:title") == "Uno", 15,
                            "the first song's metadata announced")

            # The desktop's Next: the second song's metadata is announced.
            session.run(["playerctl", "-p", "tunewheel", "next"], check=True)
            changed = bus.wait_signal(lambda s: s.member == "PropertiesChanged"
                                      and (s.args[1].get("Metadata") or {}).get("xesam:title") == "Due", 15,
                                      "the second song's metadata announced")
            self.assertEqual(changed.args[1]["Metadata"]["xesam:url"], "file://" + second)
            self.assertEqual(changed.args[1]["Metadata"]["mpris:length"], 30_000_000)

            # The volume knob dragged 50 pixels to the left with the mouse:
            # 750 twips of its 3570-twip travel, from 3180 to 2430.
            x, y = VOLUME_KNOB[0] // TWIPS_PER_PIXEL, VOLUME_KNOB[1] // TWIPS_PER_PIXEL
            result = session.run(["xdotool", "mousemove", "--window", str(player.window), str(x), str(y),
                                  "mousedown", "1", "mousemove", "--window", str(player.window), str(x - 25),
                                  str(y), "mousemove", "--window", str(player.window), str(x - 50), str(y),
                                  "mouseup", "1"])
            self.assertEqual(result.returncode, 0, result.stderr)
            volume = bus.wait_signal(lambda s: s.member == "PropertiesChanged" and "Volume" in s.args[1]
                                     and abs(s.args[1]["Volume"] - 0.3445) < 0.001, 10, "the dragged volume")
            self.assertAlmostEqual(volume.args[1]["Volume"], 0.344538, places=5)

            # The Loop button pressed with the mouse.
            player.click(*LOOP_BUTTON)
            bus.wait_signal(lambda s: s.member == "PropertiesChanged" and s.args[1].get("LoopStatus") == "Playlist",
                            10, "Loop announced")

            # A seek by the desktop is announced with Seeked at the new place.
            session.run(["playerctl", "-p", "tunewheel", "position", "12"], check=True)
            seeked = bus.wait_signal(lambda s: s.member == "Seeked", 10, "Seeked")
            self.assertEqual(seeked.args, [12_000_000])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class FileNamesTest(unittest.TestCase):
    def test_kar_and_midi_files_play_under_their_names(self):
        with Session() as session:
            karaoke = session.write_file("karaoke.kar", named_song(None, 30, key=60))
            long_name = session.write_file("song.midi", named_song(None, 30, key=72))
            recording = session.record()
            player = session.start_player([karaoke, long_name])
            player.wait_window()
            bus = session.bus()
            bus.wait_property("Metadata", lambda m: (m or {}).get("xesam:title") == "karaoke.kar", 15)
            bus.wait_property("PlaybackStatus", "Playing", 10)
            recording.wait_sound(15, after=0.0)
            session.run(["playerctl", "-p", "tunewheel", "next"], check=True)
            bus.wait_property("Metadata", lambda m: (m or {}).get("xesam:title") == "song.midi", 15)
            bus.wait_property("PlaybackStatus", "Playing", 10)
            recording.wait_sound(15)
            self.assertEqual(player.boxes(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()


class SilentClockTest(unittest.TestCase):
    def test_without_a_sound_server_a_list_of_songs_plays_through_on_the_silent_clock(self):
        with Session() as session:
            names = ["Uno", "Due", "Tre", "Quattro"]
            paths = [session.write_file(f"{i}.mid", named_song(name, 2.0)) for i, name in enumerate(names)]
            bus = session.bus()
            bus.watch()
            nowhere = {"PULSE_SERVER": "unix:" + session.path("no-sound-server")}
            player = session.start_player(paths, settings=uif.settings_file([("LoopMode", 0)]), env=nowhere)
            player.wait_window()
            # Signals read from here on carry the time they came, give or take
            # the twentieth of a second between reads.
            bus.pump()
            watched_from = time.monotonic()
            # Each song's end advances to the next; after the last, the list stops.
            bus.wait_signal(lambda s: s.member == "PropertiesChanged"
                            and s.args[1].get("PlaybackStatus") == "Stopped", 30, "the list stopped")
            titles, starts = [], []
            for signal in bus.signals:
                if signal.member != "PropertiesChanged" or "Metadata" not in signal.args[1]:
                    continue
                title = signal.args[1]["Metadata"].get("xesam:title")
                if title and (not titles or titles[-1] != title):
                    titles.append(title)
                    starts.append(signal.at)
            self.assertEqual(titles, names)
            # The clock runs at the pace of real time, not as fast as the
            # machine renders: each 2 s song lasts its length. The window hears
            # of an end a tenth of a second before it and says so on the bus
            # when it gets to it, which a busy machine delays by some tenths,
            # one song more than the next: hence the half second of margin.
            lengths = [b - a for a, b in zip(starts, starts[1:]) if a > watched_from]
            self.assertTrue(lengths, "no song began after the window showed")
            self.assertTrue(all(1.5 < length < 6.0 for length in lengths), f"songs lasted {lengths} s")
            self.assertIn("no audio device", player.stderr())
            self.assertEqual(session.sink_inputs(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
