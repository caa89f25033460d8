"""Drops files on a window as a file manager does: the drag-and-drop protocol
of X (XDND, version 5) spoken from a window of the test's own, with the files
offered as text/uri-list. No window manager is needed: the messages go from
window to window."""

import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event

XDND_VERSION = 5


class DropRefused(Exception):
    """The target answered that it does not take the drop."""


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


def drop_files(display_name, target, x, y, paths, timeout=10):
    """Drags the files from outside onto the window `target` at (x, y), in
    pixels inside it, and drops them. Returns once the target has said it is
    finished with the drop; raises DropRefused when it refuses it and
    TimeoutError when it does not answer."""
    d = display.Display(display_name)
    try:
        return _Drag(d, target, paths).run(x, y, timeout)
    finally:
        d.close()


class _Drag:
    def __init__(self, d, target, paths):
        self.d = d
        self.target = d.create_resource_object("window", target)
        self.atom = {name: d.intern_atom(name) for name in (
            "XdndAware", "XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
            "XdndFinished", "XdndLeave", "XdndActionCopy", "text/uri-list")}
        self.data = "".join(file_uri(p) + "\r\n" for p in paths).encode()
        root = d.screen().root
        self.source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOutput,
                                         X.CopyFromParent, event_mask=X.PropertyChangeMask)

    def run(self, x, y, timeout):
        aware = self.target.get_full_property(self.atom["XdndAware"], Xatom.ATOM)
        if aware is None:
            raise DropRefused("the window does not take drops (no XdndAware)")
        origin = self.target.translate_coords(self.d.screen().root, 0, 0)
        root_x, root_y = x - origin.x, y - origin.y
        self.source.set_selection_owner(self.atom["XdndSelection"], X.CurrentTime)
        self._send("XdndEnter", [self.source.id, XDND_VERSION << 24, self.atom["text/uri-list"], 0, 0])
        self._send("XdndPosition", [self.source.id, 0, (root_x << 16) | root_y, X.CurrentTime,
                                    self.atom["XdndActionCopy"]])
        status = self._wait("XdndStatus", timeout)
        if not status.data[1][1] & 1:
            self._send("XdndLeave", [self.source.id, 0, 0, 0, 0])
            raise DropRefused("the window refused the drag")
        self._send("XdndDrop", [self.source.id, 0, X.CurrentTime, 0, 0])
        self._wait("XdndFinished", timeout)

    def _send(self, kind, values):
        message = event.ClientMessage(window=self.target, client_type=self.atom[kind], data=(32, values))
        self.target.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()

    def _wait(self, kind, timeout):
        """Serves requests for the dropped data until the message `kind` comes."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                time.sleep(0.01)
                continue
            e = self.d.next_event()
            if e.type == X.SelectionRequest:
                self._answer(e)
            elif e.type == X.ClientMessage and e.client_type == self.atom[kind]:
                return e
        raise TimeoutError(f"no {kind} from the drop target within {timeout} s")

    def _answer(self, request):
        prop = request.property or request.target
        if request.target == self.atom["text/uri-list"]:
            request.requestor.change_property(prop, request.target, 8, self.data)
        else:
            prop = X.NONE  # only the file list is offered
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify, event_mask=X.NoEventMask)
        self.d.flush()
