"""One running copy of tunewheel, seen from outside as a user sees it."""

import os
import re
import subprocess
import time

from Xlib import X, display, error
from Xlib.protocol import event

from waits import wait_for

SETTINGS_NAME = "Tunewheel.UIF.ini"
TWIPS_PER_PIXEL = 15


# How often the window is looked for: one round trip to the X server on a
# connection kept open, gentle enough to leave the machine to the program.
POLL_SECONDS = 0.1


class Player:
    def __init__(self, session, proc, folder, name):
        self.session = session
        self.proc = proc
        self.pid = proc.pid
        self.folder = folder
        self.name = name
        self.window = None
        self.window_seen_at = None  # time.monotonic() when the window was first found
        self._x = None  # an X connection of the test's, opened on first use

    # -- the process ---------------------------------------------------------

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=15):
        """Waits for the program to end by itself; returns its exit status."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"tunewheel still running {timeout} s after it was asked to end") from None

    def stderr(self):
        return self.session.log(f"{self.name}.err")

    # -- files beside the executable ------------------------------------------

    def settings_path(self):
        return os.path.join(self.folder, SETTINGS_NAME)

    def settings_bytes(self):
        """The settings file's bytes, or None when there is no file."""
        try:
            with open(self.settings_path(), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    # -- the window ------------------------------------------------------------

    def _xdotool(self, *args):
        return self.session.run(["xdotool", *args], timeout=10)

    def _connection(self):
        if self._x is None:
            self._x = display.Display(self.session.display)
        return self._x

    def disconnect(self):
        """Closes the X connection the player's windows were read through."""
        if self._x is not None:
            try:
                self._x.close()
            except Exception:  # the X server may be gone already
                pass
            self._x = None

    def _own_windows(self, name_pattern=".", main_only=False):
        """Ids of the program's viewable top-level windows whose name matches
        name_pattern, bottom to top: the windows a user sees. main_only leaves
        out dialogs and message boxes (window type DIALOG). Read over the
        test's own X connection, without starting a process."""
        d = self._connection()
        pid_atom = d.intern_atom("_NET_WM_PID")
        type_atom = d.intern_atom("_NET_WM_WINDOW_TYPE")
        dialog = d.intern_atom("_NET_WM_WINDOW_TYPE_DIALOG")
        found = []
        for window in d.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                pid = window.get_full_property(pid_atom, X.AnyPropertyType)
                if pid is None or not len(pid.value) or pid.value[0] != self.pid:
                    continue
                if main_only:
                    kinds = window.get_full_property(type_atom, X.AnyPropertyType)
                    if kinds is not None and dialog in list(kinds.value):
                        continue
                if re.search(name_pattern, _window_name(d, window)):
                    found.append(window.id)
            except (error.BadWindow, error.BadDrawable, error.BadMatch):
                continue  # closed while it was being read
        return found

    def windows(self):
        """Ids of the program's visible top-level windows (main window and boxes)."""
        return self._own_windows()

    def wait_window(self, timeout=20):
        """Waits until the main window is shown; returns its X window id."""
        def found():
            if not self.running():
                raise RuntimeError(f"tunewheel ended with {self.proc.returncode} before its window showed "
                                   f"(X server {self.session.x_server_state()}): " + self.stderr()[-2000:])
            # A message box shown while the program loads is titled
            # "Tunewheel" too: it is a dialog, the main window is not.
            ids = self._own_windows("^Tunewheel", main_only=True)
            return ids[0] if ids else None

        self.window = wait_for(found, timeout, "the player's window", interval=POLL_SECONDS)
        self.window_seen_at = time.monotonic()
        return self.window

    def wait_box(self, timeout=20):
        """Waits until the program shows a window other than its main window
        (a message box or a dialog); returns (id, title)."""
        def found():
            if not self.running():
                raise RuntimeError(f"tunewheel ended with {self.proc.returncode} before a box showed: "
                                   + self.stderr()[-2000:])
            boxes = self.boxes()
            return boxes[0] if boxes else None

        return wait_for(found, timeout, "a box of the player's", interval=POLL_SECONDS)

    def boxes(self):
        """(id, title) of the program's other visible windows: message boxes and dialogs."""
        return [(w, self.title(w)) for w in self.windows() if w != self.window]

    def press(self, keys, window=None):
        """Types keys (xdotool names, such as Return or ctrl+c) into a window
        as the keyboard does: the window gets the focus, then the keys are
        pressed. (key() sends events to the window, which Qt may ignore.)"""
        target = str(window or self.window)
        for args in (["windowfocus", "--sync", target], ["key", "--clearmodifiers", keys]):
            result = self._xdotool(*args)
            if result.returncode != 0:
                raise RuntimeError(f"xdotool {args[0]} failed: " + result.stderr)

    def click(self, left_twips, top_twips, ctrl=False):
        """A left click at a place in the window given in twips, as the layout gives places."""
        x, y = left_twips // TWIPS_PER_PIXEL, top_twips // TWIPS_PER_PIXEL
        press = ["keydown", "ctrl", "click", "1", "keyup", "ctrl"] if ctrl else ["click", "1"]
        result = self._xdotool("mousemove", "--window", str(self.window), str(x), str(y), *press)
        if result.returncode != 0:
            raise RuntimeError("xdotool click failed: " + result.stderr)

    def key(self, name, window=None):
        """Presses a key (an X key name such as Return or space) in a window."""
        result = self._xdotool("key", "--window", str(window or self.window), name)
        if result.returncode != 0:
            raise RuntimeError("xdotool key failed: " + result.stderr)

    def title(self, window=None):
        d = self._connection()
        try:
            return _window_name(d, d.create_resource_object("window", window or self.window))
        except (error.BadWindow, error.BadDrawable):
            return ""

    def geometry(self, window=None):
        """xwininfo's view of the window: x, y (on the screen), width, height in pixels."""
        result = self.session.run(["xwininfo", "-id", str(window or self.window)], timeout=10, check=True)
        fields = {
            "x": r"Absolute upper-left X:\s+(-?\d+)",
            "y": r"Absolute upper-left Y:\s+(-?\d+)",
            "width": r"Width:\s+(\d+)",
            "height": r"Height:\s+(\d+)",
        }
        return {key: int(re.search(pattern, result.stdout).group(1)) for key, pattern in fields.items()}

    def size_hints(self):
        """The window's WM_NORMAL_HINTS as a window manager reads them:
        (min_width, min_height, max_width, max_height)."""
        with _XConnection(self.session.display) as d:
            hints = d.create_resource_object("window", self.window).get_wm_normal_hints()
        return hints.min_width, hints.min_height, hints.max_width, hints.max_height

    def close(self, tries=3, answer_seconds=4):
        """Closes the window as a window manager's close button does: one
        WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. The program
        takes it at any moment after its window shows (30 requests in a row,
        each sent as soon as the window appeared, all taken), so it is sent
        once. Then, as before, it waits up to tries x answer_seconds for the
        program to end; wait_exit() says how it ended."""
        self._send_delete()
        try:
            self.proc.wait(tries * answer_seconds)
        except subprocess.TimeoutExpired:
            pass

    def _send_delete(self):
        with _XConnection(self.session.display) as d:
            window = d.create_resource_object("window", self.window)
            delete = d.intern_atom("WM_DELETE_WINDOW")
            if delete not in (window.get_wm_protocols() or []):
                raise AssertionError("the window does not take WM_DELETE_WINDOW; a window manager would kill it")
            message = event.ClientMessage(window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
            # A round trip before the connection closes: a server that sees
            # the connection end may drop requests it has not yet carried out,
            # and the close request with them.
            d.sync()


def _window_name(d, window):
    """The window's title as a window manager shows it: _NET_WM_NAME, else WM_NAME."""
    name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if name is not None and name.value:
        value = name.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    value = window.get_wm_name()
    if isinstance(value, bytes):
        return value.decode("latin-1")
    return value or ""


class _XConnection:
    def __init__(self, name):
        self._name = name

    def __enter__(self):
        self._display = display.Display(self._name)
        return self._display

    def __exit__(self, *exc):
        self._display.close()
        return False
