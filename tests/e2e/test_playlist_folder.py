"""The folder a play list's relative lines are read against, on the real
program: it comes from the list's own file, it stays with the list's entries
when songs are opened and lists are added later, and when a list cannot be
read; two lists from two folders each play their own files."""

import os
import unittest

import smf
import uif
import xdnd
from harness import Session
from test_names import FileDialog
from waits import wait_for


def named_song(name, seconds=60):
    """A song with one long note whose first track carries the name."""
    end = smf.ticks(seconds)
    events = smf.notes(smf.ticks(0.1), end - smf.ticks(0.5), [60])
    text = name.encode("utf-8")
    events.insert(0, (0, b"\xff\x03" + bytes([len(text)]) + text))
    return smf.song(events, end)


def write_list(session, relative, lines):
    return session.write_file(relative, "".join(line + "\r\n" for line in lines).encode())


class PlaylistFolderTest(unittest.TestCase):
    def wait_playing(self, bus, title, path):
        """Waits until the song of that title plays from that file."""
        metadata = bus.wait_property("Metadata", lambda m: (m or {}).get("xesam:title") == title, 15)
        self.assertEqual(metadata.get("xesam:url"), "file://" + path, f"{title} from the wrong file")
        bus.wait_property("PlaybackStatus", "Playing", 10)

    def test_relative_lines_play_from_their_own_lists_folder_through_opens_adds_and_failures(self):
        with Session() as session:
            # Two lists in two folders, both with a line "uno.mid": each means
            # the file beside its own list.
            jazz_uno = session.write_file("jazz/uno.mid", named_song("Jazz uno"))
            jazz_due = session.write_file("jazz/sub/due.mid", named_song("Jazz due"))
            rock_uno = session.write_file("rock/uno.mid", named_song("Rock uno"))
            jazz = write_list(session, "jazz/list.m3u", ["#EXTM3U", "uno.mid", "sub/due.mid"])
            rock = write_list(session, "rock/list.m3u", ["uno.mid"])
            other = session.write_file("altro/altro.mid", named_song("Altro"))

            # Both lists named on the command line: each adds its entries.
            player = session.start_player([jazz, rock], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            bus = session.bus()
            self.wait_playing(bus, "Jazz uno", jazz_uno)
            bus.call("Next")
            self.wait_playing(bus, "Jazz due", jazz_due)
            bus.call("Next")
            self.wait_playing(bus, "Rock uno", rock_uno)

            # A second launch opens one song in place of the list.
            later = session.start_player([other])
            self.assertEqual(later.wait_exit(), 0)
            self.wait_playing(bus, "Altro", other)

            # The first list dropped on the window after that Open: added behind
            # the song, its lines still mean the files beside it.
            geometry = player.geometry()
            drop_at = (geometry["width"] - 40, geometry["height"] // 2)  # on the play list's side
            xdnd.drop_files(session.display, player.window, *drop_at, [jazz])
            bus.call("Next")
            self.wait_playing(bus, "Jazz uno", jazz_uno)

            # A list that cannot be read, dropped next, is said and leaves the
            # entries' folder as it was.
            missing = session.path("nowhere", "list.m3u")
            xdnd.drop_files(session.display, player.window, *drop_at, [missing])
            box = wait_for(lambda: next((w for w, _ in player.boxes()), None), 15, "the box about the missing list")
            player.press("Return", box)
            wait_for(lambda: not player.boxes(), 10, "the box answered")
            bus.call("Next")
            self.wait_playing(bus, "Jazz due", jazz_due)
            self.assertFalse(os.path.exists(missing))
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_the_file_dialogs_open_in_the_folder_of_the_file_chosen_before(self):
        with Session() as session:
            uno = session.write_file("jazz/uno.mid", named_song("Jazz uno"))
            due = session.write_file("jazz/due.mid", named_song("Jazz due"))
            player = session.start_player([], settings=uif.settings_file([("LoopMode", 0)]))
            player.wait_window()
            bus = session.bus()
            ui = FileDialog(session, player)
            # The first Open opens where the program started: the song is
            # named in full.
            player.press("ctrl+o")
            ui.answer_with_name(ui.wait_box(), uno)
            self.wait_playing(bus, "Jazz uno", uno)
            # The next one opens beside it: a name alone is found there (in
            # the folder the program started from there is no such file, and
            # the dialog would stay open).
            player.press("ctrl+o")
            ui.answer_with_name(ui.wait_box(), "due.mid")
            self.wait_playing(bus, "Jazz due", due)
            # So does Save: the list goes beside the songs.
            player.press("ctrl+s")
            ui.answer_with_name(ui.wait_box(), "saved.m3u")
            ui.press_ok(ui.wait_box())
            saved = os.path.join(os.path.dirname(due), "saved.m3u")
            wait_for(lambda: os.path.exists(saved), 10, "the list saved beside the songs")
            with open(saved, "rb") as f:
                self.assertEqual(f.read(), due.encode() + b"\r\n")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
