"""The music platform is a module the player opens once its window is shown
(libtunewheel-music.so, found through the program's run path). A module that
cannot be used is said in the player's box, and the window goes on without
sound."""

import os
import unittest

import smf
from harness import Session
from waits import wait_for

MODULE = "libtunewheel-music.so"


def not_a_library(path):
    with open(path, "wb") as f:
        f.write(b"no shared object here\n")


def another_library(path):
    """A real shared library that is not the player's module: this Python's
    own zlib, as the process has it mapped."""
    import zlib  # noqa: F401  (mapped by the import)
    with open("/proc/self/maps") as maps:
        found = [line.split()[-1] for line in maps if "/libz.so" in line]
    if not found:
        raise unittest.SkipTest("no libz mapped in this Python")
    with open(found[0], "rb") as source, open(path, "wb") as target:
        target.write(source.read())


def another_build(path):
    """The player's own module as another build of it made it: the same
    table, with a stamp of its own (built beside the tests)."""
    source = os.environ.get("TUNEWHEEL_OTHER_BUILD_MODULE")
    if not source:
        raise unittest.SkipTest("TUNEWHEEL_OTHER_BUILD_MODULE names no module of another build")
    with open(source, "rb") as module, open(path, "wb") as target:
        target.write(module.read())


def a_song():
    return smf.song(smf.notes(smf.ticks(0.1), smf.ticks(2.0), [60]), smf.ticks(3.0))


class MusicModuleTest(unittest.TestCase):
    def test_a_module_that_cannot_be_used_is_said_and_the_window_goes_on_without_sound(self):
        for name, make in (("not a library", not_a_library), ("another library", another_library),
                           ("a module of another build", another_build)):
            with self.subTest(name), Session() as session:
                # The loader's path comes before the program's run path.
                folder = session.path("modules")
                os.makedirs(folder)
                make(os.path.join(folder, MODULE))
                song = session.write_file("song.mid", a_song())
                player = session.start_player([song], env={"LD_LIBRARY_PATH": folder})
                # The window shows; then the performance cannot be made, nor
                # can the song start, and each says so in a box of its own.
                player.wait_window()
                for what in ("the performance's box", "the song's box"):
                    box, title = wait_for(lambda: next(iter(player.boxes()), None), 20, what)
                    self.assertEqual(title, "Tunewheel")
                    player.press("Return", box)
                    wait_for(lambda: box not in dict(player.boxes()), 10, what + " answered")
                wait_for(lambda: not player.boxes(), 10, "every box answered")
                self.assertEqual(player.title(), "Tunewheel 1.0 (15)")
                self.assertEqual(session.sink_inputs(), [])
                self.assertTrue(player.running())
                # Closing stops the song, which cannot be done either: said,
                # answered, and the program ends as usual.
                player.close(tries=0)
                box, _ = player.wait_box()
                player.press("Return", box)
                self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
