"""The player as desktop media controls see it: playerctl, a real client of the
session bus's media-player interfaces, drives the real program; a later launch
hands its files to the running player."""

import re
import unittest

import smf
import uif
from harness import Session
from waits import wait_for

PLAYER = "tunewheel"
SONG_SECONDS = 4


def named_song(name, seconds=SONG_SECONDS):
    """A song of the given length whose first track carries a name (None: none)."""
    end = smf.ticks(seconds)
    events = smf.notes(smf.ticks(0.1), end - smf.ticks(0.5), [60])
    if name is not None:
        text = name.encode("utf-8")
        events.insert(0, (0, b"\xff\x03" + bytes([len(text)]) + text))
    return smf.song(events, end)


class Mpris:
    """playerctl aimed at the player, in the session: the commands a desktop's
    media controls send. Waiting for their effect reads the same properties
    over a bus connection of the test's own, which starts no process."""

    def __init__(self, session):
        self.session = session
        self.bus = session.bus()

    def __call__(self, *args):
        result = self.session.run(["playerctl", "-p", PLAYER, *args], timeout=10)
        return result.stdout.strip() if result.returncode == 0 else None

    def read(self, args):
        """The text playerctl would print for args, read directly from the bus."""
        if args[0] == "metadata" and len(args) == 2:
            value = (self.bus.get("Metadata") or {}).get(args[1])
            return None if value is None else str(value)
        properties = {"status": "PlaybackStatus", "loop": "LoopStatus"}
        if args[0] in properties and len(args) == 1:
            return self.bus.get(properties[args[0]])
        if args == ["volume"]:
            value = self.bus.get("Volume")
            return None if value is None else f"{value:f}"
        raise ValueError(f"not read from the bus: {args}")

    def wait(self, args, expected, timeout=15):
        """Waits until the answer to args is the expected text."""
        seen = []

        def check():
            seen.append(self.read(args))
            return seen[-1] == expected

        try:
            wait_for(check, timeout, f"{' '.join(args)} answering {expected!r}", interval=0.1)
        except TimeoutError as error:
            raise AssertionError(f"{error}; last answers {seen[-3:]}") from None


def call(session, interface, method):
    """A method of the player's bus object without arguments, as any client calls it."""
    return session.run(["dbus-send", "--session", "--print-reply", "--dest=org.mpris.MediaPlayer2." + PLAYER,
                        "/org/mpris/MediaPlayer2", f"{interface}.{method}"], timeout=10)


class MediaControlsTest(unittest.TestCase):
    def test_status_transport_metadata_position_volume_loop_and_quit(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Primo brano"))
            second = session.write_file("second.mid", named_song(None))
            # Loop on, the knob where the design puts it.
            player = session.start_player([first, second],
                                          settings=uif.settings_file([("LoopMode", -1), ("Volume", 3180)]))
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            self.assertEqual(ctl("metadata", "xesam:title"), "Primo brano")
            self.assertEqual(ctl("metadata", "mpris:length"), str(SONG_SECONDS * 1_000_000))
            self.assertEqual(ctl("metadata", "xesam:url"), "file://" + first)

            ctl("play-pause")
            ctl.wait(["status"], "Paused")
            ctl("play-pause")
            ctl.wait(["status"], "Playing")

            ctl("next")
            ctl.wait(["metadata", "xesam:title"], "second.mid")  # no name in the song: its file's
            ctl.wait(["status"], "Playing")
            ctl("next")  # Loop on: past the last entry comes the first
            ctl.wait(["metadata", "xesam:title"], "Primo brano")

            ctl("position", "2.5")
            position = float(ctl("position"))
            self.assertGreaterEqual(position, 2.4)
            self.assertLess(position, 3.5)

            ctl("volume", "0.25")
            ctl.wait(["volume"], "0.250000")
            ctl("loop", "None")
            ctl.wait(["loop"], "None")

            result = call(session, "org.mpris.MediaPlayer2", "Quit")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(player.wait_exit(), 0)
            # Quit closed the window as its close button does: the knob the
            # volume moved and the loop mode were saved.
            records = dict(uif.read_records(player.settings_bytes()))
            self.assertEqual(records["LoopMode"], "0")
            self.assertEqual(records["Volume"], "2092.5")  # a quarter of the knob's travel

    def test_changes_from_the_window_and_the_end_of_a_song_are_announced(self):
        with Session() as session:
            # Long enough to be still playing after the keys below, whatever
            # the machine's load; short enough to end within the wait.
            song = session.write_file("short.mid", named_song("Breve", seconds=10))
            player = session.start_player([song], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            follow = session.start("follow", ["playerctl", "-p", PLAYER, "--follow", "status"])
            wait_for(lambda: "Playing" in session.log("follow.out"), 10, "playerctl following")
            # Paused from the keyboard, not over the bus: the window takes the
            # focus as a window manager would give it, and Space is typed.
            session.run(["xdotool", "windowfocus", "--sync", str(player.window)], check=True)
            session.run(["xdotool", "key", "space"], check=True)
            wait_for(lambda: "Paused" in session.log("follow.out"), 10, "Paused announced")
            session.run(["xdotool", "key", "space"], check=True)
            # The song plays to its end; Loop is off, so the player stops.
            wait_for(lambda: session.log("follow.out").split()[-1:] == ["Stopped"], 30, "Stopped announced")
            session.stop(follow)
            self.assertEqual(session.log("follow.out").split(), ["Playing", "Paused", "Playing", "Stopped"])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class SecondLaunchTest(unittest.TestCase):
    def test_a_second_launch_hands_its_file_over_and_ends(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Primo brano"))
            second = session.write_file("second.mid", named_song("Secondo brano"))
            player = session.start_player([first])
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Primo brano")

            later = session.start_player([second])
            self.assertEqual(later.wait_exit(), 0)
            ctl.wait(["metadata", "xesam:title"], "Secondo brano")
            ctl.wait(["status"], "Playing")

            # Without files it only brings the running window forward.
            again = session.start_player([])
            self.assertEqual(again.wait_exit(), 0)
            self.assertEqual(ctl("metadata", "xesam:title"), "Secondo brano")
            self.assertTrue(player.running())
            self.assertEqual([w for w in player.windows()], [player.window])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


def _stream_pids(session):
    """The process ids of the sound server's playback streams."""
    result = session.run(["pactl", "list", "sink-inputs"], timeout=5)
    return {int(pid) for pid in re.findall(r'application\.process\.id = "(\d+)"', result.stdout)}


class NoSessionBusTest(unittest.TestCase):
    def test_without_a_session_bus_each_launch_plays_alone_and_says_nothing(self):
        with Session() as session:
            # Long enough that the first copy still plays when the second starts.
            song = session.write_file("song.mid", named_song("Brano", seconds=30))
            no_bus = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + session.path("no-such-bus")}
            first = session.start_player([song], env=no_bus)
            first.wait_window()
            second = session.start_player([song], env=no_bus)
            second.wait_window()
            # Both play: each has its own stream on the sound server.
            def both():
                pids = _stream_pids(session)
                return pids if {first.pid, second.pid} <= pids else None

            streams = wait_for(both, 30, "a playback stream of each copy", interval=0.25)
            self.assertEqual(streams, {first.pid, second.pid})
            self.assertTrue(first.running())
            self.assertTrue(second.running())
            # Nothing of them on the session's real bus either.
            listed = session.run(["playerctl", "-l"])
            self.assertNotIn(PLAYER, listed.stdout)
            for player in (first, second):
                player.close()
                self.assertEqual(player.wait_exit(), 0)
                self.assertNotRegex(player.stderr(), "(?i)d-?bus", player.stderr())


if __name__ == "__main__":
    unittest.main()
