"""The player as a screen reader sees it. A real AT-SPI client (pyatspi, in
its own process, atspi_client.py) reads the window's objects over the
session's accessibility bus, presses buttons and sets a knob through the
accessibility interfaces, and hears the announcements; the keyboard reaches
every control with Tab, and the focused one is marked on the screen.

The accessibility bus is started as a desktop with a screen reader starts it:
at-spi-bus-launcher (package at-spi2-core) owns org.a11y.Bus on the session
bus with IsEnabled and ScreenReaderEnabled on, and starts the accessibility
bus, on which the registry daemon is started on demand. Qt's bridge sees the
screen reader on the session bus and turns itself on: the player needs no
QT_LINUX_ACCESSIBILITY_ALWAYS_ON. Without the launcher (a session bus with
no org.a11y.Bus) Qt's bridge stays off and the client finds no application.
"""

import json
import os
import subprocess
import unittest

import smf
import uif
from harness import Session
from waits import wait_for

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")
PYTHON = "/usr/bin/python3"  # Debian's, which python3-pyatspi serves
SMALL_SOUNDFONT = {"TUNEWHEEL_SOUNDFONT": "/usr/share/sounds/sf2/TimGM6mb.sf2"}
SONG_SECONDS = 20
TITLE = "Tunewheel 1.0 (15)"

# The window's objects as the client lists them, in the window's order.
WINDOW_OBJECTS = [
    ("slider", "Volume"),
    ("slider", "Posizione"),
    ("combo box", "Microsoft Synthesizer"),
    ("panel", "Informazioni"),
    ("list", "Lista"),
    ("push button", "Open"),
    ("push button", "Add"),
    ("push button", "Save"),
    ("push button", "Play"),
    ("push button", "Pause"),
    ("push button", "Stop"),
    ("push button", "Loop"),
]
BUTTONS = {
    # name: (description, actions)
    "Open": ("Apri un file o una lista (Ctrl+O)", ["Press", "SetFocus"]),
    "Add": ("Aggiungi file alla lista", ["Press", "SetFocus"]),
    "Save": ("Salva la lista (Ctrl+S)", ["Press", "SetFocus"]),
    "Play": ("Suona (Spazio)", ["Press", "Toggle", "SetFocus"]),
    "Pause": ("Pausa (Spazio)", ["Press", "Toggle", "SetFocus"]),
    "Stop": ("Ferma", ["Press", "Toggle", "SetFocus"]),
    "Loop": ("Ripeti la lista", ["Press", "Toggle", "SetFocus"]),
}
# Where Tab goes from the volume knob, which has the focus when the window
# opens: around the window once, back to the volume knob.
TAB_ORDER = [
    ("slider", "Posizione"),
    ("combo box", "Microsoft Synthesizer"),
    ("list", "Lista"),
    ("push button", "Open"),
    ("push button", "Add"),
    ("push button", "Save"),
    ("push button", "Play"),
    ("push button", "Pause"),
    ("push button", "Stop"),
    ("push button", "Loop"),
    ("text", "File"),
    ("text", "Durata"),
    ("text", "Posizione"),
    ("slider", "Volume"),
]


def chords(seconds):
    """A chord struck every half second: as loud at any moment as at another."""
    events = []
    for i in range(seconds * 2):
        events += smf.notes(smf.ticks(i * 0.5), smf.ticks(i * 0.5 + 0.45), [60, 64, 67])
    return smf.song(events, smf.ticks(seconds))


def start_accessibility_bus(session):
    session.start("a11y-bus", [LAUNCHER, "--launch-immediately", "--a11y=1", "--screen-reader=1"])

    def answers():
        result = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], timeout=10)
        return result.returncode == 0 and "unix:" in result.stdout

    wait_for(answers, 20, "the accessibility bus")


class Client:
    """atspi_client.py run in the session, one command a process."""

    def __init__(self, session):
        self.session = session

    def run(self, *args):
        result = self.session.run([PYTHON, CLIENT, *args], timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"atspi_client {' '.join(args)} failed: {result.stdout}{result.stderr}")
        return [json.loads(line) for line in result.stdout.splitlines()]

    def objects(self):
        return self.run("tree")

    def wait_application(self, timeout=30):
        """Waits until the player's window is on the accessibility bus: the
        bridge registers the application a moment after the window shows."""
        def listed():
            result = self.session.run([PYTHON, CLIENT, "tree"], timeout=60)
            return result.returncode == 0 and any(json.loads(line)["role"] == "frame"
                                                  for line in result.stdout.splitlines())

        wait_for(listed, timeout, "the player's window on the accessibility bus", interval=0.2)

    def find(self, role, name):
        found = [o for o in self.objects() if o["role"] == role and o["name"] == name]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} objects {role} {name!r}")
        return found[0]

    def focused(self):
        return [(o["role"], o["name"]) for o in self.objects() if "focused" in o["states"]]

    def wait(self, what, read, expected, timeout=15):
        seen = []

        def check():
            seen.append(read())
            return seen[-1] == expected

        try:
            wait_for(check, timeout, what, interval=0.1)
        except TimeoutError as error:
            raise AssertionError(f"{error}; expected {expected!r}, last seen {seen[-1:]!r}") from None

    def listen(self):
        """Starts a listener; returns a function giving the events heard so far."""
        self.session.start("listener", [PYTHON, CLIENT, "listen"])
        read = lambda: [json.loads(line) for line in self.session.log("listener.out").splitlines()]
        wait_for(lambda: any(e["type"] == "ready" for e in read()), 30, "the listener")
        return read


ON = ["checked", "pressed"]
OFF = []


def toggle_states(client):
    """Which of checked and pressed each toggle shows, from one look at the tree."""
    buttons = {o["name"]: o for o in client.objects() if o["role"] == "push button"}
    return {name: sorted({"checked", "pressed"} & set(buttons[name]["states"]))
            for name in ("Play", "Pause", "Stop", "Loop")}


class ObjectsTest(unittest.TestCase):
    def test_buttons_and_knobs_show_their_roles_names_actions_states_and_values(self):
        with Session() as session:
            start_accessibility_bus(session)
            song = session.write_file("chords.mid", chords(SONG_SECONDS))
            player = session.start_player([song], settings=uif.settings_file([("LoopMode", 0)]),
                                          env=SMALL_SOUNDFONT)
            player.wait_window()
            client = Client(session)
            client.wait_application()
            client.wait("the song playing, as the buttons show it", lambda: toggle_states(client),
                        {"Play": ON, "Pause": OFF, "Stop": OFF, "Loop": OFF}, timeout=30)
            objects = client.objects()

            window = [o for o in objects if o["path"].count("/") == 0]
            self.assertEqual([(o["role"], o["name"]) for o in window], [("frame", TITLE)])
            children = [o for o in objects if o["path"].count("/") == 1]
            self.assertEqual([(o["role"], o["name"]) for o in children], WINDOW_OBJECTS)
            # The drawings and the buttons' drawn parts are not in the tree.
            self.assertEqual([o for o in objects if o["role"] == "filler"], [])

            for name, (description, actions) in BUTTONS.items():
                with self.subTest(button=name):
                    button = next(o for o in children if o["name"] == name)
                    self.assertEqual(button["description"], description)
                    self.assertEqual(button["actions"], actions)
                    self.assertEqual(button["children"], 0)
                    self.assertIn("enabled", button["states"])
                    self.assertIn("focusable", button["states"])

            volume = client.find("slider", "Volume")
            # The design's knob place, 3180 twips: level 55 of 100.
            self.assertEqual(volume["value"], {"current": 55.0, "minimum": 0.0, "maximum": 100.0, "step": 5.0})
            self.assertEqual(volume["description"], "Volume (frecce e rotella)")
            self.assertEqual(volume["actions"], ["Increase", "Decrease", "SetFocus"])
            seek = client.find("slider", "Posizione")
            self.assertEqual(seek["value"]["maximum"], float(SONG_SECONDS))
            self.assertEqual(seek["value"]["minimum"], 0.0)
            self.assertGreaterEqual(seek["value"]["current"], 0.0)
            self.assertLess(seek["value"]["current"], float(SONG_SECONDS))
            player.close()
            self.assertEqual(player.wait_exit(), 0)

    def test_without_an_accessibility_bus_the_player_runs_unseen(self):
        """A desktop without the accessibility bus (no screen reader ever
        ran): the player starts, plays and closes as always, and a client
        finds no bus to look on."""
        with Session() as session:
            song = session.write_file("chords.mid", chords(4))
            recording = session.record()
            player = session.start_player([song], env=SMALL_SOUNDFONT)
            player.wait_window()
            recording.wait_sound(30)
            result = session.run([PYTHON, CLIENT, "tree"], timeout=60)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("org.a11y.Bus", result.stderr)
            self.assertTrue(player.running())
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class PressAndSetTest(unittest.TestCase):
    def test_pause_loop_and_volume_through_the_interfaces_act_and_are_announced(self):
        with Session() as session:
            start_accessibility_bus(session)
            song = session.write_file("chords.mid", chords(SONG_SECONDS))
            recording = session.record()
            player = session.start_player([song], settings=uif.settings_file([("LoopMode", 0)]),
                                          env=SMALL_SOUNDFONT)
            player.wait_window()
            client = Client(session)
            client.wait_application()
            heard = client.listen()
            client.wait("the song playing", lambda: toggle_states(client),
                        {"Play": ON, "Pause": OFF, "Stop": OFF, "Loop": OFF}, timeout=30)
            recording.wait_sound(30)

            # Pause's press is its click: the song stops where it is.
            self.assertEqual(client.run("act", "Pause", "Press"), [{"done": True}])
            client.wait("Pause pressed", lambda: toggle_states(client),
                        {"Play": OFF, "Pause": ON, "Stop": OFF, "Loop": OFF})
            recording.wait_silence(0.5, 10)
            # Loop's toggle: on, as a click turns it on.
            self.assertEqual(client.run("act", "Loop", "Toggle"), [{"done": True}])
            client.wait("Loop pressed", lambda: toggle_states(client),
                        {"Play": OFF, "Pause": ON, "Stop": OFF, "Loop": ON})
            # Pause pressed again plays on.
            client.run("act", "Pause", "Press")
            client.wait("playing again", lambda: toggle_states(client),
                        {"Play": ON, "Pause": OFF, "Stop": OFF, "Loop": ON})
            resumed = recording.wait_sound(10)

            changes = [(e["type"], e["name"], e["detail1"]) for e in heard()
                       if e["type"].startswith("object:state-changed:checked")]
            self.assertEqual(changes, [
                ("object:state-changed:checked", "Pause", 1),
                ("object:state-changed:checked", "Play", 0),
                ("object:state-changed:checked", "Loop", 1),
                ("object:state-changed:checked", "Pause", 0),
                ("object:state-changed:checked", "Play", 1),
            ])

            # The volume through the slider's value: level 20 of 100, from 55.
            recording.wait_recorded(resumed + 2.5)
            before = recording.rms(resumed + 0.5, resumed + 2.5)
            self.assertEqual(client.run("set", "Volume", "20"), [{"value": 20.0}])
            set_at = recording.now()
            self.assertEqual(client.find("slider", "Volume")["value"]["current"], 20.0)
            recording.wait_recorded(set_at + 2.5)
            after = recording.rms(set_at + 0.5, set_at + 2.5)
            # 55 -> 20 is -5.75 dB -> -18 dB: a quarter of the amplitude (0.24).
            self.assertGreater(before, 0.001, recording.describe())
            self.assertTrue(0.15 < after / before < 0.35, f"{after} / {before}: {recording.describe()}")
            wait_for(lambda: any(e["type"] == "object:property-change:accessible-value" and e["name"] == "Volume"
                                 for e in heard()), 10, "the volume's change announced")

            # The position through the seek knob's value: three quarters in.
            client.run("set", "Posizione", "15")
            position = client.find("slider", "Posizione")["value"]["current"]
            self.assertTrue(15.0 <= position < 18.0, position)

            player.close()
            self.assertEqual(player.wait_exit(), 0)
            records = dict(uif.read_records(player.settings_bytes()))
            self.assertEqual(records["LoopMode"], "-1")
            self.assertEqual(records["Volume"], "1914")  # 1200 + 20 % of the knob's 3570-twip travel


class KeyboardTest(unittest.TestCase):
    def test_tab_reaches_every_control_in_reading_order_and_marks_the_focused_one(self):
        with Session() as session:
            start_accessibility_bus(session)
            player = session.start_player([], env=SMALL_SOUNDFONT)
            player.wait_window()
            client = Client(session)
            client.wait_application()
            session.run(["xdotool", "windowfocus", "--sync", str(player.window)], check=True)
            client.wait("the volume knob focused", client.focused, [("slider", "Volume")])
            untouched = screenshot(session, "untouched.png")
            volume = client.find("slider", "Volume")["extents"]
            # No key pressed yet: no mark.
            self.assertFalse(ringed(untouched, volume))

            for role, name in TAB_ORDER:
                session.run(["xdotool", "key", "Tab"], check=True)
                # The port box's editor has the focus with the box: the box comes first.
                client.wait(f"{name} focused", lambda: client.focused()[:1], [(role, name)])
                extents = client.find(role, name)["extents"]
                if role in ("slider", "push button"):
                    self.assertTrue(ringed(screenshot(session), extents), f"no mark around {name}")

            # A click takes the mark away: the window looks as before any key.
            x, y, width, height = volume
            session.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)
            wait_for(lambda: screenshot(session) == untouched, 10, "the window as it was before the keys")
            self.assertEqual(client.focused(), [("slider", "Volume")])
            player.close()
            self.assertEqual(player.wait_exit(), 0)


def screenshot(session, name="shot.png"):
    """The screen's pixels: (width, rgb bytes). The picture stays in the
    session's folder under the name given, for a failure's reader."""
    shot = session.path(name)
    session.run(["import", "-window", "root", shot], timeout=30, check=True)
    size = subprocess.run(["identify", "-format", "%w", shot], capture_output=True, text=True, check=True)
    pixels = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True)
    return int(size.stdout), pixels.stdout


def pixel(shot, x, y):
    width, data = shot
    at = (y * width + x) * 3
    return tuple(data[at:at + 3])


def ringed(shot, extents):
    """Whether the two-pixel mark rings the control: black, then white,
    just outside each of its four sides."""
    x, y, width, height = extents
    middle_x, middle_y = x + width // 2, y + height // 2
    black, white = (0, 0, 0), (255, 255, 255)
    sides = [
        (pixel(shot, x - 2, middle_y), pixel(shot, x - 1, middle_y)),
        (pixel(shot, x + width + 1, middle_y), pixel(shot, x + width, middle_y)),
        (pixel(shot, middle_x, y - 2), pixel(shot, middle_x, y - 1)),
        (pixel(shot, middle_x, y + height + 1), pixel(shot, middle_x, y + height)),
    ]
    return all(outer == black and inner == white for outer, inner in sides)


if __name__ == "__main__":
    unittest.main()
