"""Writes a tiny SoundFont whose one preset is a pure tone, and RMI files that
carry it, for the tests of songs that bring their own instruments.

The tone is a looped sine of exactly 36 samples a period at 44.1 kHz:
1225 Hz when its root key plays. No key of an equal-tempered piano tuned to
A 440 Hz gives it (D6 is 1174.7 Hz, D#6 1244.5 Hz)."""

import math
import struct

TONE_HZ = 1225.0
ROOT_KEY = 69
PERIOD = 36
RATE = 44100


def _chunk(tag, body):
    out = tag + struct.pack("<I", len(body)) + body
    return out + (b"\0" if len(body) % 2 else b"")


def _list(form, *chunks):
    return _chunk(b"LIST", form + b"".join(chunks))


def _name(text):
    return text.encode("ascii")[:19].ljust(20, b"\0")


def sine_soundfont(name="Tono puro"):
    """A SoundFont 2 file with preset 0 of bank 0: the looped sine."""
    periods = 100
    samples = [round(12000 * math.sin(2 * math.pi * i / PERIOD)) for i in range(PERIOD * periods)]
    data = struct.pack(f"<{len(samples)}h", *samples) + b"\0" * (46 * 2)
    info = _list(b"INFO", _chunk(b"ifil", struct.pack("<HH", 2, 1)), _chunk(b"isng", b"EMU8000\0"),
                 _chunk(b"INAM", name.encode("ascii") + b"\0"))
    sdta = _list(b"sdta", _chunk(b"smpl", data))
    phdr = (_name(name) + struct.pack("<HHHIII", 0, 0, 0, 0, 0, 0)
            + _name("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0))
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)
    pmod = b"\0" * 10
    pgen = struct.pack("<HH", 41, 0) + struct.pack("<HH", 0, 0)  # instrument 0
    inst = _name("Sine") + struct.pack("<H", 0) + _name("EOI") + struct.pack("<H", 1)
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 2, 0)
    imod = b"\0" * 10
    # Looped continuously, then the sample.
    igen = struct.pack("<HH", 54, 1) + struct.pack("<HH", 53, 0) + struct.pack("<HH", 0, 0)
    shdr = (_name("Sine") + struct.pack("<IIIIIBbHH", 0, len(samples), PERIOD * 10, PERIOD * 90, RATE, ROOT_KEY,
                                        0, 0, 1)
            + _name("EOS") + struct.pack("<IIIIIBbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = _list(b"pdta", _chunk(b"phdr", phdr), _chunk(b"pbag", pbag), _chunk(b"pmod", pmod),
                 _chunk(b"pgen", pgen), _chunk(b"inst", inst), _chunk(b"ibag", ibag), _chunk(b"imod", imod),
                 _chunk(b"igen", igen), _chunk(b"shdr", shdr))
    body = b"sfbk" + info + sdta + pdta
    return b"RIFF" + struct.pack("<I", len(body)) + body


def rmi(smf_bytes, bank=None, bank_offset=None):
    """An RMI file holding the song, then an INFO list with the bank offset
    (when given), then the bank (when given) as it stands."""
    chunks = [_chunk(b"data", smf_bytes)]
    if bank_offset is not None:
        chunks.append(_list(b"INFO", _chunk(b"INAM", b"Prova\0"), _chunk(b"DBNK", struct.pack("<H", bank_offset))))
    if bank is not None:
        chunks.append(bank if len(bank) % 2 == 0 else bank + b"\0")
    body = b"RMID" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def strongest(samples, rate, frequencies):
    """The frequency among those given where the signal has the most energy
    (a Goertzel filter on each)."""
    def power(f):
        w = 2 * math.pi * f / rate
        c = 2 * math.cos(w)
        s1 = s2 = 0.0
        for x in samples:
            s1, s2 = x + c * s1 - s2, s1
        return s1 * s1 + s2 * s2 - c * s1 * s2
    return max(frequencies, key=power), {f: power(f) for f in frequencies}


def sine_dls():
    """A DLS level 1 bank with instrument 0 of bank 0: the same looped sine."""
    periods = 100
    samples = [round(12000 * math.sin(2 * math.pi * i / PERIOD)) for i in range(PERIOD * periods)]
    loop = struct.pack("<IIII", 16, 0, PERIOD * 10, PERIOD * 80)
    wsmp = _chunk(b"wsmp", struct.pack("<IHhiII", 20, ROOT_KEY, 0, 0, 0, 1) + loop)
    rgnh = _chunk(b"rgnh", struct.pack("<HHHHHH", 0, 127, 0, 127, 0, 0))
    wlnk = _chunk(b"wlnk", struct.pack("<HHII", 0, 0, 1, 0))
    region = _list(b"rgn ", rgnh, wsmp, wlnk)
    insh = _chunk(b"insh", struct.pack("<III", 1, 0, 0))
    instrument = _list(b"ins ", insh, _list(b"lrgn", region), _list(b"INFO", _chunk(b"INAM", b"Sine\0")))
    fmt = _chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16))
    wave_data = _chunk(b"data", struct.pack(f"<{len(samples)}h", *samples))
    wvpl = _list(b"wvpl", _list(b"wave", fmt, wsmp, wave_data))
    body = (b"DLS " + _chunk(b"colh", struct.pack("<I", 1)) + _chunk(b"vers", struct.pack("<II", 1, 0))
            + _list(b"lins", instrument) + _chunk(b"ptbl", struct.pack("<III", 8, 1, 0)) + wvpl)
    return b"RIFF" + struct.pack("<I", len(body)) + body
