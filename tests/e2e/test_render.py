"""tunewheel-render run as a user runs it, with a file already where the WAV
file is to go: whatever goes wrong (the song, the SoundFont, the disk, a
signal, an output that is the song itself), that file is still there as it
was, and no partial file is left beside it."""

import os
import resource
import signal
import subprocess
import tempfile
import shutil
import unittest

import smf
from waits import wait_for

SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
OLD = b"keep\n"
RUN_SECONDS = 60


def render_tool():
    path = os.environ.get("TUNEWHEEL_RENDER")
    if not path or not os.path.isfile(path):
        raise RuntimeError("TUNEWHEEL_RENDER must name the built tunewheel-render executable")
    return path


def chord(seconds):
    end = smf.ticks(seconds)
    return smf.song(smf.notes(0, end - smf.ticks(0.2), [60, 64, 67]), end)


class RenderNeverDestroysTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tw-render-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.song = self.write("song.mid", chord(1))

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def start(self, args, limit_file_bytes=None):
        def child():
            if limit_file_bytes is not None:
                # A disk that fills up: the kernel's file-size limit refuses
                # the write as a full disk would; the signal it would send is
                # ignored, as a full disk sends none.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_bytes, limit_file_bytes))

        return subprocess.Popen([render_tool(), *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, preexec_fn=child)

    def run_tool(self, args, limit_file_bytes=None):
        proc = self.start(args, limit_file_bytes)
        try:
            output, _ = proc.communicate(timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            raise
        return proc.returncode, output.decode(errors="replace")

    def test_every_failure_leaves_the_old_output_whole(self):
        bad_font = self.write("bad.sf2", b"RIFF\x04\x00\x00\x00sfbk")
        old = os.path.join(self.dir, "old.wav")
        gone = os.path.join(self.dir, "missing.mid")
        cases = [
            ("missing song", ["--soundfont", SOUND_FONT, gone, old], None,
             f"tunewheel-render: Impossibile trovare il file {gone}.\n"),
            # A library prints its own complaint first; the tool's line follows.
            ("bad SoundFont", ["--soundfont", bad_font, self.song, old], None,
             f"tunewheel-render: Impossibile caricare il SoundFont {bad_font}: "),
            ("disk full midway", ["--soundfont", SOUND_FONT, self.song, old], 64 * 1024,
             f"tunewheel-render: Disco pieno durante la scrittura del file {old}.\n"),
        ]
        for what, args, limit, message in cases:
            with self.subTest(what):
                self.write("old.wav", OLD)
                code, output = self.run_tool(args, limit)
                self.assertEqual(code, 1, output)
                if message.endswith("\n"):
                    self.assertEqual(output, message)
                else:
                    self.assertIn("\n" + message, "\n" + output)
                self.assertEqual(self.read("old.wav"), OLD)
                self.assertEqual(sorted(os.listdir(self.dir)), ["bad.sf2", "old.wav", "song.mid"])

    def test_an_output_that_is_the_song_is_refused_before_anything_is_written(self):
        original = self.read("song.mid")
        os.link(self.song, os.path.join(self.dir, "hard.mid"))
        os.symlink("song.mid", os.path.join(self.dir, "link.wav"))
        for out in ("song.mid", "hard.mid", "link.wav", "./song.mid"):
            with self.subTest(out):
                target = os.path.join(self.dir, out)
                code, output = self.run_tool(["--soundfont", SOUND_FONT, self.song, target])
                self.assertEqual(code, 1, output)
                self.assertEqual(output, f"tunewheel-render: Il file {target} è la musica da leggere: "
                                         "non viene sostituito.\n")
                self.assertEqual(self.read("song.mid"), original)
                self.assertEqual(sorted(os.listdir(self.dir)), ["hard.mid", "link.wav", "song.mid"])
                self.assertTrue(os.path.islink(os.path.join(self.dir, "link.wav")))

    def test_a_signal_while_rendering_leaves_the_old_output_and_no_partial_file(self):
        # Long enough that the tool is still rendering when the signal comes.
        long_song = self.write("long.mid", chord(3 * 3600 - 10))
        old = self.write("old.wav", OLD)
        for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(ending).name):
                proc = self.start(["--soundfont", SOUND_FONT, long_song, old])
                try:
                    def partial_growing():
                        names = [n for n in os.listdir(self.dir) if n.startswith(".tunewheel-old.wav.")]
                        return names and os.path.getsize(os.path.join(self.dir, names[0])) > 1_000_000

                    wait_for(partial_growing, 30, "the partial WAV file growing")
                    proc.send_signal(ending)
                    self.assertEqual(proc.wait(10), -ending)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    proc.stdout.close()
                self.assertEqual(self.read("old.wav"), OLD)
                self.assertEqual(sorted(os.listdir(self.dir)), ["long.mid", "old.wav", "song.mid"])

    def test_a_finished_render_replaces_the_old_output_keeping_its_permissions_and_link(self):
        old = self.write("old.wav", OLD)
        os.chmod(old, 0o640)
        code, output = self.run_tool(["--soundfont", SOUND_FONT, self.song, old])
        self.assertEqual((code, output), (0, ""))
        data = self.read("old.wav")
        self.assertEqual(data[:4], b"RIFF")
        self.assertEqual(int.from_bytes(data[40:44], "little"), len(data) - 44)
        self.assertGreater(len(data), 44 + 44100 * 4)  # the second of the song and its tail
        self.assertEqual(os.stat(old).st_mode & 0o7777, 0o640)

        # Through a link the file it names is replaced; the link stays.
        os.makedirs(os.path.join(self.dir, "real"))
        real = self.write("real/named.wav", OLD)
        os.symlink("real/named.wav", os.path.join(self.dir, "shortcut.wav"))
        code, output = self.run_tool(["--soundfont", SOUND_FONT, self.song, os.path.join(self.dir, "shortcut.wav")])
        self.assertEqual((code, output), (0, ""))
        self.assertTrue(os.path.islink(os.path.join(self.dir, "shortcut.wav")))
        self.assertEqual(self.read("real/named.wav"), data)
        self.assertEqual(sorted(os.listdir(self.dir)), ["old.wav", "real", "shortcut.wav", "song.mid"])
        self.assertEqual(os.listdir(os.path.dirname(real)), ["named.wav"])


if __name__ == "__main__":
    unittest.main()
