"""Waiting with deadlines instead of fixed sleeps."""

import os
import select
import time


def wait_for(predicate, timeout, what, interval=0.1):
    """Polls predicate until it returns a true value, which is returned.
    The interval leaves the machine to the program under test: a predicate
    that starts a process should ask for a longer one."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"{what}: not within {timeout} s")
        time.sleep(interval)


def read_line(stream, timeout, what):
    """One line from a pipe, or TimeoutError when the writer stays silent."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"{what}: no answer within {timeout} s")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 1)
            if not chunk:
                raise RuntimeError(f"{what}: ended without an answer")
            data += chunk
    return data.decode().strip()
