"""Records a sound server source and measures its loudness as it arrives.

parecord writes raw 16-bit stereo to a pipe; a thread keeps the sum of
squares of every 10 ms frame, so a test can wait for a sound and judge the
RMS of any stretch while the recording goes on. A null sink's monitor gives
exact zeros when nothing plays, and it runs on the sound server's clock, so
the position in the recording is time.

The recording's first sample is placed on the test's clock (time.monotonic)
from the chunks' arrivals: a chunk read at instant t after n seconds of
sound says the recording began at t - n at the latest, and a chunk delayed
by a busy machine only says so later. The earliest such bound is kept, so a
moment in the recording and a moment the test saw are compared on one clock,
off by no more than the least delay any chunk had (the 20 ms latency asked).
"""

import array
import math
import operator
import os
import subprocess
import threading
import time
import wave

from waits import wait_for

RATE = 44100
CHANNELS = 2
FRAME_SECONDS = 0.01
FRAME_SAMPLES = int(RATE * FRAME_SECONDS) * CHANNELS
FRAME_BYTES = FRAME_SAMPLES * 2

# RMS of full scale 1.0. A quiet organ chord is about 0.005; the release and
# reverb tail of a note ends far below SOUND, and silence is exactly 0.
SOUND = 0.001
SILENCE = 0.0001


class Recorder:
    def __init__(self, session, source):
        self._session = session
        self._lock = threading.Lock()
        self._squares = []  # sum of squares of each 10 ms frame
        self._pending = b""
        self._raw = bytearray()
        self._start = None  # monotonic instant of the recording's first sample
        self._bytes = 0  # bytes read so far
        self._proc = session.start("parecord", [
            "parecord", "--raw", "--format=s16le", f"--rate={RATE}", f"--channels={CHANNELS}",
            "--latency-msec=20", "-d", source], stdout=subprocess.PIPE)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        wait_for(lambda: self._start is not None or self._proc.poll() is not None, 15, "recording")
        if self._start is None:
            raise RuntimeError("parecord ended at start: " + session.log("parecord.err"))

    def _read(self):
        fd = self._proc.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return  # the session ended the recording and closed the pipe
            if not chunk:
                return
            now = time.monotonic()
            with self._lock:
                self._bytes += len(chunk)
                began = now - self._bytes / (RATE * CHANNELS * 2)
                if self._start is None or began < self._start:
                    self._start = began
                self._raw += chunk
                data = self._pending + chunk
                whole = len(data) - len(data) % FRAME_BYTES
                for offset in range(0, whole, FRAME_BYTES):
                    samples = array.array("h", data[offset:offset + FRAME_BYTES])
                    self._squares.append(sum(map(operator.mul, samples, samples)))
                self._pending = data[whole:]

    def stop(self):
        """Ends the recording and keeps it as record.wav in the session's logs."""
        self._proc.terminate()
        self._proc.wait(10)
        self._thread.join(10)  # reads what was left in the pipe
        self._session.stop(self._proc)
        with self._lock, wave.open(self._session.path("logs", "record.wav"), "wb") as out:
            out.setnchannels(CHANNELS)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(bytes(self._raw))

    # -- time ----------------------------------------------------------------

    def seconds(self):
        """How much has been recorded."""
        with self._lock:
            return len(self._squares) * FRAME_SECONDS

    def at(self, instant):
        """The place in the recording of a time.monotonic() instant. Ask late
        (after the sound of interest arrived): the placement only gets better."""
        with self._lock:
            return instant - self._start

    def now(self):
        return self.at(time.monotonic())

    def wait_until(self, predicate, timeout, what):
        """Waits until predicate(recorder) holds, re-checking as sound arrives."""
        return wait_for(lambda: predicate(self), timeout, what)

    def wait_recorded(self, until, timeout=None):
        """Waits until the recording reaches `until` seconds."""
        wait_for(lambda: self.seconds() >= until, timeout or until + 10, f"recording up to {until:.1f} s")

    def wait_sound(self, timeout, after=None):
        """Waits for a 100 ms block louder than SOUND that starts at or after
        `after` seconds (default: now); returns where it starts."""
        start = self.now() if after is None else after

        def heard(r):
            found = r.first_sound(start=start)
            return None if found is None else (found,)  # a sound at 0.0 s counts

        return self.wait_until(heard, timeout, f"sound after {start:.1f} s")[0]

    def wait_silence(self, duration, timeout):
        """Waits until the last `duration` seconds recorded are silent; returns
        where that silence starts."""
        def quiet(r):
            end = r.seconds()
            return end >= duration and r.rms(end - duration, end) < SILENCE and (end - duration,)

        return self.wait_until(quiet, timeout, f"{duration} s of silence")[0]

    # -- loudness ------------------------------------------------------------

    def rms(self, start, end):
        """RMS (full scale 1.0) from start to end seconds of what is recorded."""
        with self._lock:
            frames = self._squares[max(0, round(start / FRAME_SECONDS)):round(end / FRAME_SECONDS)]
        if not frames:
            return 0.0
        return math.sqrt(math.fsum(frames) / (len(frames) * FRAME_SAMPLES)) / 32768

    def profile(self, block=0.1, start=0.0, end=None):
        """RMS of each block from start to end (default: what is recorded)."""
        end = self.seconds() if end is None else end
        count = int((end - start) / block + 1e-9)
        return [self.rms(start + i * block, start + (i + 1) * block) for i in range(count)]

    def first_sound(self, block=0.1, start=0.0, threshold=SOUND):
        """Start of the first block louder than threshold, or None."""
        for i, level in enumerate(self.profile(block, start)):
            if level > threshold:
                return start + i * block
        return None

    def runs(self, block=0.1, threshold=SOUND, bridge=0.3):
        """Stretches (start, end) of sound; gaps shorter than `bridge` are bridged."""
        found = []
        for i, level in enumerate(self.profile(block)):
            if level <= threshold:
                continue
            begin = i * block
            if found and begin - found[-1][1] < bridge:
                found[-1] = (found[-1][0], begin + block)
            else:
                found.append((begin, begin + block))
        return found

    def describe(self, block=0.5):
        """The RMS profile as text, for failure messages."""
        levels = " ".join(f"{level:.4f}" for level in self.profile(block))
        return f"RMS per {block} s over {self.seconds():.1f} s: {levels}"
