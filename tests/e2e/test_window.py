"""The window as a window manager sees it, and what closing it leaves on disk."""

import unittest

import uif
from harness import Session

TWIPS_PER_PIXEL = 15
CLIENT_WIDTH_TWIPS = 8370
CLIENT_HEIGHT_TWIPS = 3960
DEFAULT_VOLUME_LEFT = 3180


class WindowTest(unittest.TestCase):
    def test_title_and_fixed_size(self):
        width = CLIENT_WIDTH_TWIPS // TWIPS_PER_PIXEL
        height = CLIENT_HEIGHT_TWIPS // TWIPS_PER_PIXEL
        with Session() as session:
            player = session.start_player()
            player.wait_window()
            self.assertEqual(player.title(), "Tunewheel 1.0 (15)")
            geometry = player.geometry()
            self.assertEqual((geometry["width"], geometry["height"]), (width, height))
            # A fixed border: the window manager is told it cannot be resized.
            self.assertEqual(player.size_hints(), (width, height, width, height))
            player.close()
            self.assertEqual(player.wait_exit(), 0)


class CloseTest(unittest.TestCase):
    """Closing through the window manager writes the whole settings file afresh
    and ends the program with status 0."""

    def close_and_read(self, settings):
        with Session() as session:
            player = session.start_player(settings=settings)
            player.wait_window()
            place = player.geometry()
            before = player.settings_bytes()
            player.close()
            status = player.wait_exit()
            return place, before, status, player.settings_bytes()

    def check_saved(self, saved, top, left, loop_mode, volume):
        # Compared as bytes: the order of the records and the end of the
        # file (no byte of an older, longer file behind the last record) matter.
        expected = uif.settings_file([("Form.Top", top), ("Form.Left", left), ("LoopMode", loop_mode),
                                      ("Volume", volume)])
        self.assertEqual(saved, expected, f"records: {uif.read_records(saved) if saved else saved}")

    def test_first_run_writes_the_start_up_state(self):
        place, before, status, saved = self.close_and_read(settings=None)
        # Loading on the first run leaves only the version record.
        self.assertEqual(before, uif.VERSION_RECORD)
        self.assertEqual(status, 0)
        self.check_saved(saved, place["y"] * TWIPS_PER_PIXEL, place["x"] * TWIPS_PER_PIXEL, -1,
                         DEFAULT_VOLUME_LEFT)

    def test_settings_come_back_unchanged(self):
        cases = [
            ("given records", [("Form.Top", 1500), ("Form.Left", 3000), ("LoopMode", 0), ("Volume", 2400)]),
            # A longer file with a record the player does not know: it is
            # rewritten whole, so nothing of it stays behind.
            ("longer old file", [("Form.Top", 1500), ("Form.Left", 3000), ("LoopMode", 0), ("Volume", 2400),
                                 ("Unknown.Key", "x" * 80)]),
        ]
        for label, records in cases:
            with self.subTest(label):
                place, _, status, saved = self.close_and_read(settings=uif.settings_file(records))
                self.assertEqual((place["x"], place["y"]), (3000 // TWIPS_PER_PIXEL, 1500 // TWIPS_PER_PIXEL))
                self.assertEqual(status, 0)
                self.check_saved(saved, 1500, 3000, 0, 2400)


if __name__ == "__main__":
    unittest.main()
