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


class Player:
    def __init__(self, session, proc, folder, name):
        self.session = session
        self.proc = proc
        self.pid = proc.pid
        self.folder = folder
        self.name = name
        self.window = None
        self.window_seen_at = None  # time.monotonic() when the window was first found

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

    def windows(self):
        """Ids of the program's visible top-level windows (main window and boxes)."""
        result = self._xdotool("search", "--all", "--pid", str(self.pid), "--onlyvisible", "--name", ".")
        return [int(line) for line in result.stdout.split()]

    def wait_window(self, timeout=20):
        """Waits until the main window is shown; returns its X window id."""
        def found():
            if not self.running():
                raise RuntimeError(f"tunewheel ended with {self.proc.returncode} before its window showed "
                                   f"(X server {self.session.x_server_state()}): " + self.stderr()[-2000:])
            result = self._xdotool("search", "--all", "--pid", str(self.pid), "--onlyvisible", "--name", "^Tunewheel")
            ids = [int(line) for line in result.stdout.split()]
            return ids[0] if ids else None

        self.window = wait_for(found, timeout, "the player's window")
        self.window_seen_at = time.monotonic()
        return self.window

    def boxes(self):
        """(id, title) of the program's other visible windows: message boxes and dialogs."""
        return [(w, self.title(w)) for w in self.windows() if w != self.window]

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
        result = self._xdotool("getwindowname", str(window or self.window))
        return result.stdout.rstrip("\n")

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
        """Closes the window as a window manager's close button does: a
        WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. A request sent
        in the first moment after the window shows is at times lost by the
        program (a known fault), so, like a user clicking again, it is sent
        again when the program has not ended within answer_seconds."""
        for attempt in range(tries):
            try:
                self._send_delete()
            except error.BadWindow:
                if attempt == 0:
                    raise
                # The window is gone: the earlier request was taken and the
                # program is on its way out.
            try:
                self.proc.wait(answer_seconds)
                return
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
            d.flush()


class _XConnection:
    def __init__(self, name):
        self._name = name

    def __enter__(self):
        self._display = display.Display(self._name)
        return self._display

    def __exit__(self, *exc):
        self._display.close()
        return False
