"""Writes small standard MIDI files for the end-to-end tests.

A song is given as (tick, message bytes) pairs; the writer sorts them, adds
the tempo at tick 0 and the end of the track, and makes a one-track format 0
file, so a test states only the notes it is about.
"""

import struct

DIVISION = 480  # ticks to a quarter note
TEMPO_US = 500_000  # a quarter note lasts half a second: one tick is about 1.04 ms


def ticks(seconds):
    """The tick at the given time under the fixed tempo."""
    return round(seconds * 1_000_000 * DIVISION / TEMPO_US)


def _var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def note_on(key, velocity=100, channel=0):
    return bytes([0x90 | channel, key, velocity])


def note_off(key, channel=0):
    return bytes([0x80 | channel, key, 0])


def notes(start_tick, end_tick, keys, velocity=100):
    """Events that sound the keys together from start_tick to end_tick."""
    events = [(start_tick, note_on(k, velocity)) for k in keys]
    events += [(end_tick, note_off(k)) for k in keys]
    return events


def song(events, end_tick):
    """A format 0 SMF with the events and the end of the track at end_tick."""
    body = bytearray()
    timed = [(0, b"\xff\x51\x03" + TEMPO_US.to_bytes(3, "big"))]
    # Note-offs first at a shared tick, so a repeated key is not cut short.
    timed += sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))
    timed.append((end_tick, b"\xff\x2f\x00"))
    now = 0
    for tick, message in sorted(timed, key=lambda e: e[0]):
        if tick < now:
            raise ValueError("events out of order")
        body += _var_len(tick - now) + message
        now = tick
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION)
    return header + b"MTrk" + struct.pack(">I", len(body)) + bytes(body)
