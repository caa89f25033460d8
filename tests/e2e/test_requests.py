"""Requests that reach the player from outside its window (media controls over
the session bus, a second launch handing its files over) while the user is in
the middle of a command, and names that cannot be read: the real program under
its own X server, session bus and sound server, driven by playerctl and by a
second copy of itself."""

import os
import unittest

import smf
import xdnd
from harness import Session
from Xlib import X, display
from waits import wait_for

PLAYER = "tunewheel"
TWIPS_PER_PIXEL = 15
SAVE_BUTTON = (180 + 367, 1800 + 367)  # the middle of CmdSave, in twips
PORT_BOX_ARROW = (1200 + 4215 - 120, 3540 + 157)  # the drop-down arrow of CmbPort
BOX_TITLE = "Tunewheel"  # every message box of the player; the window's title goes on "Tunewheel 1.0"


def named_song(name, seconds):
    """A song of the given length whose first track carries a name."""
    end = smf.ticks(seconds)
    events = smf.notes(smf.ticks(0.1), end - smf.ticks(0.5), [60])
    text = name.encode("utf-8")
    events.insert(0, (0, b"\xff\x03" + bytes([len(text)]) + text))
    return smf.song(events, end)


class Mpris:
    """playerctl aimed at the player, in the session."""

    def __init__(self, session):
        self.session = session

    def __call__(self, *args):
        result = self.session.run(["playerctl", "-p", PLAYER, *args], timeout=10)
        return result.stdout.strip() if result.returncode == 0 else None

    def wait(self, args, expected, timeout=15):
        seen = []

        def check():
            seen.append(self(*args))
            return seen[-1] == expected

        try:
            wait_for(check, timeout, f"playerctl {' '.join(args)} answering {expected!r}", interval=0.1)
        except TimeoutError as error:
            raise AssertionError(f"{error}; last answers {seen[-3:]}") from None


def press(session, window, key):
    """Types a key into one window, as a user does after clicking it."""
    session.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)
    session.run(["xdotool", "key", key], check=True)


def wait_new_box(player, known, what, timeout=15):
    """Waits for a top-level window of the player that is not among known; returns its id."""
    def found():
        fresh = [w for w, _ in player.boxes() if w not in known]
        return fresh[0] if fresh else None

    return wait_for(found, timeout, what)


def wait_no_box(player, what, timeout=15):
    wait_for(lambda: not player.boxes(), timeout, what)


def mapped_popups(session, pid):
    """Override-redirect windows of the process that are shown: a combo box's
    open list is one, and carries no name that xdotool could search for."""
    connection = display.Display(session.display)
    try:
        pid_atom = connection.intern_atom("_NET_WM_PID")
        popups = []
        for window in connection.screen().root.query_tree().children:
            attributes = window.get_attributes()
            if attributes.map_state != X.IsViewable or not attributes.override_redirect:
                continue
            owner = window.get_full_property(pid_atom, X.AnyPropertyType)
            if owner and owner.value[0] == pid:
                popups.append(window.id)
        return popups
    finally:
        connection.close()


def port_box_opens(session, player, timeout=3):
    """Clicks the port box's arrow and tells whether its list opened (an
    enabled box opens it at once; a disabled one never does). An opened list
    is closed again with Escape."""
    player.click(*PORT_BOX_ARROW)
    try:
        wait_for(lambda: mapped_popups(session, player.pid), timeout, "the port list")
    except TimeoutError:
        return False
    session.run(["xdotool", "key", "Escape"], check=True)
    wait_for(lambda: not mapped_popups(session, player.pid), 10, "the port list closing")
    return True


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class RequestDuringSaveTest(unittest.TestCase):
    """Save, cancel the dialog; while the box about absolute paths waits for
    OK, another song is asked for from outside. Save must not write the list
    over that song: the request waits for the command, then runs."""

    def run_save_with_a_request_in_the_box(self, send_request):
        with Session() as session:
            song = named_song("Primo brano", 30)
            first = session.write_file("first.mid", song)
            victim_song = named_song("Vittima", 30)
            victim = session.write_file("victim.mid", victim_song)
            player = session.start_player([first])
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Primo brano")

            player.click(*SAVE_BUTTON)
            dialog = wait_new_box(player, {player.window}, "the Save dialog")
            press(session, dialog, "Escape")
            box = wait_new_box(player, {player.window, dialog}, "the box about absolute paths")
            self.assertEqual(player.title(box), BOX_TITLE)

            send_request(session, victim)
            # The request waits while the box does: the list and the song are
            # still those of the command.
            self.assertEqual(ctl("metadata", "xesam:title"), "Primo brano")
            self.assertEqual(ctl("metadata", "xesam:url"), "file://" + first)

            press(session, box, "Return")
            # The cancelled dialog gave no name: Save says it could not write.
            failure = wait_new_box(player, {player.window, box}, "the box about the name that is not there")
            press(session, failure, "Return")
            wait_no_box(player, "every box answered")

            # Then the request ran: the song asked for plays, untouched.
            ctl.wait(["metadata", "xesam:url"], "file://" + victim)
            ctl.wait(["status"], "Playing")
            self.assertEqual(read_bytes(victim), victim_song)
            self.assertEqual(read_bytes(first), song)
            self.assertEqual(sorted(os.listdir(session.path("files"))), ["first.mid", "victim.mid"])
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_a_media_control_open_waits_for_the_save_command(self):
        def open_by_media_control(session, victim):
            result = session.run(["playerctl", "-p", PLAYER, "open", "file://" + victim], timeout=10)
            self.assertEqual(result.returncode, 0, result.stderr)

        self.run_save_with_a_request_in_the_box(open_by_media_control)

    def test_a_second_launch_waits_for_the_save_command(self):
        def hand_over(session, victim):
            later = session.start_player([victim])
            # Answered at once, although the running player is in a box.
            self.assertEqual(later.wait_exit(), 0)

        self.run_save_with_a_request_in_the_box(hand_over)


    def test_a_drop_during_the_save_box_is_refused(self):
        # The toolkit refuses drops on a window that a box of its own blocks,
        # so a drop can never reach the Save command through the window.
        with Session() as session:
            song = named_song("Primo brano", 30)
            first = session.write_file("first.mid", song)
            victim_song = named_song("Vittima", 30)
            victim = session.write_file("victim.mid", victim_song)
            player = session.start_player([first])
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Primo brano")
            player.click(*SAVE_BUTTON)
            dialog = wait_new_box(player, {player.window}, "the Save dialog")
            press(session, dialog, "Escape")
            box = wait_new_box(player, {player.window, dialog}, "the box about absolute paths")
            geometry = player.geometry()
            with self.assertRaises(xdnd.DropRefused):
                xdnd.drop_files(session.display, player.window, geometry["width"] - 40, geometry["height"] // 2,
                                [victim])
            press(session, box, "Return")
            failure = wait_new_box(player, {player.window, box}, "the box about the name that is not there")
            press(session, failure, "Return")
            wait_no_box(player, "every box answered")
            self.assertEqual(ctl("metadata", "xesam:url"), "file://" + first)
            self.assertEqual(read_bytes(victim), victim_song)
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class UnreadableNamesTest(unittest.TestCase):
    def test_opening_what_is_not_there_keeps_the_list_and_creates_nothing(self):
        with Session() as session:
            songs = [session.write_file(f"{name}.mid", named_song(name, 60)) for name in ("Uno", "Due", "Tre")]
            player = session.start_player(songs)
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["metadata", "xesam:title"], "Uno")
            ctl.wait(["status"], "Playing")

            missing_song = session.path("files", "nonexistent.mid")
            missing_list = session.path("files", "created.m3u")
            for name, next_title in ((missing_song, "Due"), (missing_list, "Tre")):
                result = session.run(["playerctl", "-p", PLAYER, "open", "file://" + name], timeout=10)
                self.assertEqual(result.returncode, 0, result.stderr)
                # Said once, in a box of its own.
                box = wait_new_box(player, {player.window}, f"the box about {name}")
                press(session, box, "Return")
                wait_no_box(player, "the box answered")
                self.assertFalse(os.path.exists(name), f"{name} was created")
                # The three-song list is still there: Next moves along it.
                self.assertEqual(ctl("status"), "Playing")
                ctl("next")
                ctl.wait(["metadata", "xesam:title"], next_title)
            self.assertEqual(player.boxes(), [])
            self.assertEqual(sorted(os.listdir(session.path("files"))), ["Due.mid", "Tre.mid", "Uno.mid"])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


    def test_a_missing_list_named_on_the_command_line_is_reported_and_not_created(self):
        with Session() as session:
            missing_list = session.path("files", "typo.m3u")
            os.makedirs(session.path("files"))
            player = session.start_player([missing_list])
            # The window shows, then the box says the list is missing.
            player.wait_window()
            box, title = player.wait_box()
            self.assertEqual(title, BOX_TITLE)
            press(session, box, "Return")
            wait_no_box(player, "the box answered")
            self.assertEqual(os.listdir(session.path("files")), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class PortBoxTest(unittest.TestCase):
    def test_a_song_started_from_the_desktop_disables_the_port_box_as_open_does(self):
        with Session() as session:
            first = session.write_file("first.mid", named_song("Primo brano", 60))
            second = session.write_file("second.mid", named_song("Secondo brano", 60))
            player = session.start_player([])
            player.wait_window()
            ctl = Mpris(session)
            # Nothing plays: the port can be chosen.
            self.assertTrue(port_box_opens(session, player))

            ctl("open", "file://" + first)
            ctl.wait(["metadata", "xesam:title"], "Primo brano")
            ctl.wait(["status"], "Playing")
            self.assertFalse(port_box_opens(session, player), "the port box took a click while a song played")

            # Stop gives the port choice back, as the Stop button does.
            ctl("stop")
            ctl.wait(["status"], "Stopped")
            self.assertTrue(port_box_opens(session, player))

            later = session.start_player([second])
            self.assertEqual(later.wait_exit(), 0)
            ctl.wait(["metadata", "xesam:title"], "Secondo brano")
            ctl.wait(["status"], "Playing")
            self.assertFalse(port_box_opens(session, player), "the port box took a click while a song played")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class DropTest(unittest.TestCase):
    """Files dragged from another program and dropped on the window, through
    the window system's own drag-and-drop protocol. (While a box or a dialog
    of the player is open, the toolkit itself refuses drops on the window.)"""

    def test_a_drop_says_what_cannot_be_read_and_its_song_disables_the_port_box(self):
        with Session() as session:
            song = session.write_file("song.mid", named_song("Brano", 60))
            missing = session.path("files", "gone.mid")
            player = session.start_player([])
            player.wait_window()
            ctl = Mpris(session)
            self.assertTrue(port_box_opens(session, player))
            geometry = player.geometry()
            # On the play list's side, as a user drops files on a list.
            xdnd.drop_files(session.display, player.window, geometry["width"] - 40, geometry["height"] // 2,
                            [missing, song])
            box = wait_new_box(player, {player.window}, "the box about the missing file")
            press(session, box, "Return")
            wait_no_box(player, "the box answered")
            ctl.wait(["metadata", "xesam:url"], "file://" + song)
            ctl.wait(["status"], "Playing")
            self.assertFalse(port_box_opens(session, player), "the port box took a click while a song played")
            self.assertFalse(os.path.exists(missing))
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class VeryLongCommandLineTest(unittest.TestCase):
    # One more than the list holds, and a few to spare: today's shells pass
    # a folder of 40,000 songs as easily.
    NAMES = 32_767 + 40

    def test_names_past_a_full_list_are_refused_with_one_box(self):
        with Session() as session:
            song = named_song("Brano", 60)
            folder = session.path("many")
            os.makedirs(folder)
            for i in range(self.NAMES):
                with open(os.path.join(folder, f"{i:05}.mid"), "wb") as f:
                    f.write(song)
            # Relative to the player's own folder, to keep the command line short.
            names = [os.path.join("..", "many", f"{i:05}.mid") for i in range(self.NAMES)]
            player = session.start_player(names)
            # The window shows, then one box says the list is full.
            player.wait_window(timeout=60)
            box, title = player.wait_box(timeout=60)
            self.assertEqual(title, BOX_TITLE)
            press(session, box, "Return")
            # The first song plays, with the full list behind it, and no
            # second box came before it.
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing", timeout=30)
            self.assertEqual(player.boxes(), [], "a second box followed the first")
            # The name as given, made absolute against the player's folder.
            self.assertEqual(ctl("metadata", "xesam:url"), "file://" + os.path.join(player.folder, names[0]))
            self.assertEqual(player.boxes(), [])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
