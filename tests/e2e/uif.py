"""Reads and writes the player's settings file in the end-to-end tests.

Written independently of the program's own code, so a test compares the
program's bytes with the format as it is meant to be, not with itself.
"""

VERSION_RECORD = b"UIF - Versione = 1.0\x00"


def record(key, value):
    """One plain record: key, " = ", value, a byte 0."""
    return key.encode("latin-1") + b" = " + str(value).encode("latin-1") + b"\x00"


def settings_file(records):
    """The bytes of a settings file: the version record, then (key, value) records."""
    return VERSION_RECORD + b"".join(record(k, v) for k, v in records)


def read_records(data):
    """The (key, value) pairs of plain records; refuses anything else."""
    if not data.endswith(b"\x00"):
        raise ValueError(f"settings file does not end with a byte 0: {data!r}")
    pairs = []
    for text in data[:-1].split(b"\x00"):
        if b"\x01" in text or b" = " not in text:
            raise ValueError(f"not a plain record: {text!r}")
        key, value = text.split(b" = ", 1)
        pairs.append((key.decode("latin-1"), value.decode("latin-1")))
    return pairs
