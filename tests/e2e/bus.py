"""A direct client of the session bus for the end-to-end tests.

It reads the player's media-player properties and records the signals the
player sends, as a desktop's media controls do, over one connection kept
open: waiting for a change costs a round trip, not a process start.

    bus = session.bus()
    bus.wait_property("PlaybackStatus", "Playing", 15)
    bus.watch()                       # from now on, signals are recorded
    ...
    bus.wait_signal(lambda s: s.member == "Seeked", 10)
"""

import collections
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from waits import wait_for

NAME = "org.mpris.MediaPlayer2.tunewheel"
PATH = "/org/mpris/MediaPlayer2"
ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"

# One signal as it arrived: its member ("PropertiesChanged", "Seeked"), its
# arguments as plain Python values, and time.monotonic() when it was read.
Signal = collections.namedtuple("Signal", "member args at")


def plain(value):
    """A D-Bus value as plain Python: str, int, float, bool, list, dict."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32,
                          dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.Array, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {plain(k): plain(v) for k, v in value.items()}
    return value


class SessionBus:
    def __init__(self, address):
        self._context = GLib.MainContext.default()
        self._connection = dbus.bus.BusConnection(address, mainloop=DBusGMainLoop())
        self.signals = []
        self._watching = False

    def close(self):
        self._connection.close()

    # -- calls -----------------------------------------------------------------

    def _call(self, interface, method, signature="", args=(), timeout=5):
        return self._connection.call_blocking(NAME, PATH, interface, method, signature, args, timeout=timeout)

    def get(self, prop, interface=PLAYER):
        """A property of the player as plain Python, or None while the player
        is not on the bus."""
        try:
            return plain(self._call(PROPERTIES, "Get", "ss", (interface, prop)))
        except dbus.DBusException:
            return None

    def set(self, prop, value, interface=PLAYER):
        """Sets a property as a client does (value: a dbus-typed value)."""
        self._call(PROPERTIES, "Set", "ssv", (interface, prop, value))

    def call(self, method, signature="", args=(), interface=PLAYER):
        """Calls a method of the player; returns its answer as plain Python."""
        return plain(self._call(interface, method, signature, args))

    def owned(self):
        """Whether the player's name is on the bus."""
        try:
            return bool(self._connection.name_has_owner(NAME))
        except dbus.DBusException:
            return False

    def wait_property(self, prop, expected, timeout, interface=PLAYER):
        """Waits until the property reads as expected (a value, or a
        predicate of the value); returns the value read."""
        seen = []

        def check():
            seen.append(self.get(prop, interface))
            return (expected(seen[-1]) if callable(expected) else seen[-1] == expected) and (seen[-1],)

        try:
            return wait_for(check, timeout, f"{prop} reading {expected!r}", interval=0.1)[0]
        except TimeoutError as failure:
            raise AssertionError(f"{failure}; last read {seen[-3:]}") from None

    # -- signals ---------------------------------------------------------------

    def watch(self):
        """Records every signal the player's object sends from now on."""
        if self._watching:
            return
        self._watching = True
        self._connection.add_signal_receiver(self._received, path=PATH, member_keyword="member",
                                             interface_keyword="interface")
        # The match rule reaches the bus daemon before anything the test does next.
        self._connection.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer",
                                       "Ping", "", ())

    def _received(self, *args, member=None, interface=None):
        if interface in (PLAYER, PROPERTIES):
            self.signals.append(Signal(str(member), [plain(a) for a in args], time.monotonic()))

    def pump(self):
        """Reads what the bus has delivered."""
        while self._context.pending():
            self._context.iteration(False)

    def wait_signal(self, predicate, timeout, what="a signal"):
        """Waits until a recorded signal satisfies predicate; returns it."""
        def found():
            self.pump()
            for signal in self.signals:
                if predicate(signal):
                    return signal
            return None

        try:
            return wait_for(found, timeout, what, interval=0.05)
        except TimeoutError as failure:
            raise AssertionError(f"{failure}; signals seen: {self.signals}") from None

    def changed(self, prop):
        """The values announced for a property by PropertiesChanged, in order."""
        self.pump()
        values = []
        for signal in self.signals:
            if signal.member == "PropertiesChanged" and prop in signal.args[1]:
                values.append(signal.args[1][prop])
        return values
