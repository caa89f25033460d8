"""Names of every shape, and the media controls' edges, with the real program:
a play list saved with the Save button and read back with Open gives back
every name; a name that is no UTF-8 goes through every door from outside and
reaches the desktop as its bytes; Seek and SetPosition at their limits; the
bus name and a request to end while the program shuts down."""

import os
import signal
import subprocess
import unittest
import urllib.parse

import uif
from Xlib import error as Xerror
from harness import Session
from test_mpris import PLAYER, Mpris, named_song
from waits import wait_for

BUS_NAME = "org.mpris.MediaPlayer2." + PLAYER
INT64_MAX = 2**63 - 1
INT64_MIN = -(2**63)
SAVE_BUTTON = (180 + 367, 1800 + 367)  # the button's middle, in twips
OPEN_BUTTON = (180 + 367, 120 + 367)
NOTE = "Temporaneamente sono salvati solo i percorsi assoluti."


def file_url(path):
    """A file URL from a path's bytes, every byte but the unreserved ones escaped."""
    return "file://" + urllib.parse.quote(path, safe="/-._~")


def write_named(session, name, data):
    """Writes a file whose name is bytes; returns its path as bytes."""
    folder = session.path("files").encode()
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def player_call(session, method, *args):
    return session.run(["dbus-send", "--session", "--print-reply", "--dest=" + BUS_NAME,
                        "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player." + method, *args])


def name_has_owner(session):
    result = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + BUS_NAME])
    return "boolean true" in result.stdout


def closed(player):
    """Asks the window to close, as its close button does, until it has gone;
    the program may go on shutting down."""
    if player.windows():
        try:
            player.close(tries=1, answer_seconds=1)
        except Xerror.BadWindow:
            pass
    return not player.windows()


class FileDialog:
    """The program's own file dialog and message boxes, answered by typing
    and keys into the focused window, as a user does."""

    def __init__(self, session, player):
        self.session = session
        self.player = player

    def wait_box(self, besides=()):
        found = wait_for(lambda: [w for w, _ in self.player.boxes() if w not in besides], 15,
                         "a dialog or message box")
        return found[0]

    def focus(self, window):
        self.session.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)

    def answer_with_name(self, window, path):
        self.focus(window)
        self.session.run(["xdotool", "type", "--delay", "2", path], timeout=60, check=True)
        self.session.run(["xdotool", "key", "Return"], check=True)
        wait_for(lambda: window not in self.player.windows(), 15, "the dialog closing")

    def press_ok(self, window):
        self.focus(window)
        self.session.run(["xdotool", "key", "Return"], check=True)
        wait_for(lambda: window not in self.player.windows(), 15, "the message box closing")


def urls_of_the_list(ctl, count):
    """The xesam:url of each entry in turn, from the one playing on, by Next."""
    urls = [ctl("metadata", "xesam:url")]
    for _ in range(count - 1):
        ctl("next")
        wait_for(lambda: ctl("metadata", "xesam:url") not in (urls[-1], None), 15, "the next entry")
        urls.append(ctl("metadata", "xesam:url"))
    return urls


class NamesTest(unittest.TestCase):
    def test_every_name_comes_back_from_a_saved_list(self):
        # Each name and the line the list holds for it: a plain line where it
        # gives the name back, a file URL where it cannot.
        cases = [
            (b"new\nline.mid", "file://{folder}/new%0Aline.mid"),
            (b"cr\rname.mid", "file://{folder}/cr%0Dname.mid"),
            (b"  lead.mid", "{folder}/  lead.mid"),
            (b"trail.mid  ", "file://{folder}/trail.mid%20%20"),
            (b"#hash.mid", "{folder}/#hash.mid"),
            (b"caf\xe9.mid", "{folder}/caf\xe9.mid"),
            (b"x" * 251 + b".mid", "{folder}/" + "x" * 251 + ".mid"),
            (b"p%41 ?#\n.mid", "file://{folder}/p%2541%20%3F%23%0A.mid"),
        ]
        with Session() as session:
            paths = [write_named(session, name, named_song(None, seconds=30)) for name, _ in cases]
            folder = os.path.dirname(paths[0]).decode()
            player = session.start_player(paths, settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            ui = FileDialog(session, player)

            # A list name as long as a name can be, less the 17 bytes a
            # temporary name of the same folder would add.
            listed = os.path.join(folder, "l" * 246 + ".m3u")
            player.click(*SAVE_BUTTON)
            ui.answer_with_name(ui.wait_box(), listed)
            note = ui.wait_box()
            ui.press_ok(note)
            wait_for(lambda: player.boxes() == [], 10, "no box left open")
            # The list is written once the note is answered, under a
            # temporary name renamed over it when whole: on a busy machine
            # the box is gone a moment before the list is there.
            wait_for(lambda: os.path.exists(listed), 10, "the list written")
            with open(listed, "rb") as f:
                lines = f.read().split(b"\r\n")
            expected = [line.format(folder=folder).encode("latin-1") for _, line in cases] + [b""]
            self.assertEqual(lines, expected)
            self.assertEqual(sorted(n for n in os.listdir(folder.encode()) if n.startswith(b".")), [])

            # Back through the Open button: the same names, in the same order.
            ctl("stop")
            player.click(*OPEN_BUTTON)
            ui.answer_with_name(ui.wait_box(), listed)
            ctl.wait(["metadata", "xesam:url"], file_url(paths[0]))
            self.assertEqual(urls_of_the_list(ctl, len(paths)), [file_url(p) for p in paths])
            self.assertEqual(player.boxes(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_a_name_that_is_no_utf8_goes_through_every_door(self):
        with Session() as session:
            latin = write_named(session, b"caf\xe9.mid", named_song(None, seconds=30))
            other = write_named(session, b"other.mid", named_song(None, seconds=30))
            latin_url = file_url(latin)
            self.assertTrue(latin_url.endswith("/caf%E9.mid"))
            player = session.start_player([other])
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "other.mid")

            # A media control's OpenUri, as a file manager's "open with" sends it.
            ctl("open", latin_url)
            ctl.wait(["metadata", "xesam:url"], latin_url)
            self.assertEqual(ctl("metadata", "xesam:title"), "café.mid")
            ctl.wait(["status"], "Playing")

            # The hand-over from a second launch.
            ctl("open", file_url(other))
            ctl.wait(["metadata", "xesam:url"], file_url(other))
            later = session.start_player([latin])
            self.assertEqual(later.wait_exit(), 0)
            ctl.wait(["metadata", "xesam:url"], latin_url)
            self.assertEqual(ctl("metadata", "xesam:title"), "café.mid")
            ctl.wait(["status"], "Playing")
            self.assertEqual(player.boxes(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class MediaControlEdgesTest(unittest.TestCase):
    def test_seek_at_the_64_bit_limits(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Primo", seconds=30))
            second = session.write_file("second.mid", named_song("Secondo", seconds=30))
            player = session.start_player([first, second], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Primo")

            # Past the end, however far: the next entry.
            self.assertEqual(player_call(session, "Seek", f"int64:{INT64_MAX}").returncode, 0)
            ctl.wait(["metadata", "xesam:title"], "Secondo")
            ctl.wait(["status"], "Playing")
            ctl("position", "10")
            wait_for(lambda: float(ctl("position") or 0) >= 10, 10, "the position at 10 s")
            # Before the start, however far: the start.
            self.assertEqual(player_call(session, "Seek", f"int64:{INT64_MIN}").returncode, 0)
            self.assertLess(float(ctl("position")), 3)
            ctl.wait(["metadata", "xesam:title"], "Secondo")
            self.assertTrue(player.running())
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_a_track_id_of_an_earlier_list_is_ignored(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Primo", seconds=30))
            second = session.write_file("second.mid", named_song("Secondo", seconds=30))
            player = session.start_player([first, second], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Primo")
            ctl("next")
            ctl.wait(["metadata", "xesam:title"], "Secondo")

            # The id of entry 2 of this list...
            stale = ctl("metadata", "mpris:trackid").strip("'")
            # ...means nothing once another list is loaded, even where its entry 2 plays.
            third = session.write_file("third.mid", named_song("Terzo", seconds=30))
            fourth = session.write_file("fourth.mid", named_song("Quarto", seconds=30))
            later = session.start_player([third, fourth])
            self.assertEqual(later.wait_exit(), 0)
            ctl.wait(["metadata", "xesam:title"], "Terzo")
            ctl("next")
            ctl.wait(["metadata", "xesam:title"], "Quarto")
            fresh = ctl("metadata", "mpris:trackid").strip("'")
            self.assertEqual(player_call(session, "SetPosition", "objpath:" + stale, "int64:20000000").returncode, 0)
            self.assertLess(float(ctl("position")), 10)
            self.assertEqual(player_call(session, "SetPosition", "objpath:" + fresh, "int64:20000000").returncode, 0)
            wait_for(lambda: float(ctl("position") or 0) >= 19.9, 5, "the position at 20 s")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class ShutdownTest(unittest.TestCase):
    def test_a_hung_shutdown_gives_up_the_name_and_a_request_to_end_ends_it(self):
        with Session() as session:
            song = session.write_file("song.mid", named_song("Brano", seconds=30))
            player = session.start_player([song])
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            with open(session.path("run", "pulse", "pid")) as f:
                sound_server = int(f.read().strip())
            # The sound server hangs: the program's shutdown waits on it.
            os.kill(sound_server, signal.SIGSTOP)
            try:
                wait_for(lambda: closed(player), 20, "the window closed")
                wait_for(lambda: not name_has_owner(session), 10, "the bus name given up")
                self.assertTrue(player.running(), "the shutdown did not wait on the hung sound server")
                # A launch meanwhile is the new player, which the desktop reaches.
                newer = session.write_file("newer.mid", named_song("Nuovo", seconds=30))
                successor = session.start_player([newer])
                successor.wait_window()
                wait_for(lambda: name_has_owner(session), 15, "the new player on the bus")
                self.assertEqual(Mpris(session)("metadata", "xesam:title"), "Nuovo")
                player.proc.send_signal(signal.SIGTERM)
                self.assertEqual(player.wait_exit(5), -signal.SIGTERM)
            finally:
                os.kill(sound_server, signal.SIGCONT)
            successor.close()
            self.assertEqual(successor.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
