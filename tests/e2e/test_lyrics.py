"""Karaoke words in the real program: a .kar file with known pieces at known
times, its whole text on the media controls, the lyrics window opened with
Ctrl+T and remembered for the next run, and the part sung marked in colour
at the point the song stands, after a pause and after a seek."""

import os
import unittest

import smf
from harness import Session
import time

from screen import RowWatch, save_png, text_blocks, window_pixels
from test_mpris import Mpris
from waits import wait_for

SMALL_SOUNDFONT = {"TUNEWHEEL_SOUNDFONT": "/usr/share/sounds/sf2/TimGM6mb.sf2"}
LYRICS_TITLE = "^Testo del brano$"
# (seconds, text event) of the sung pieces: four of one width on the first
# line, so that the part marked measures how many were sung.
PIECES = [(1.0, "/mi "), (2.0, "mi "), (3.0, "mi "), (4.0, "mi"), (5.0, "/do "), (6.0, "re")]
WHOLE_TEXT = "mi mi mi mi\ndo re"
SONG_SECONDS = 8


def text_event(text):
    data = text.encode("latin-1")
    return b"\xff\x01" + bytes([len(data)]) + data


def karaoke_song():
    events = [(0, text_event("@KMIDI KARAOKE FILE")), (0, text_event("@TProva"))]
    for seconds, text in PIECES:
        events.append((smf.ticks(seconds), text_event(text)))
        events += smf.notes(smf.ticks(seconds), smf.ticks(seconds + 0.4), [72])
    return smf.song(events, smf.ticks(SONG_SECONDS))


def plain_song():
    return smf.song(smf.notes(smf.ticks(0.1), smf.ticks(1.5), [60]), smf.ticks(3))


def is_background(p):
    return min(p) > 200 and max(p) - min(p) < 20


def is_marked(p):
    r, g, b = p
    return b > r + 60 and b > g + 40


def is_ink(p):
    return not is_background(p)


def marked_share(rows):
    """How far along the current line (the first block of text) the marked
    colour reaches, as a share of the line's drawn width; and the number of
    blocks of text."""
    blocks = text_blocks(rows, is_ink)
    if not blocks:
        return None, 0
    first, last = blocks[0]
    ink = [x for y in range(first, last + 1) for x, p in enumerate(rows[y]) if is_ink(p)]
    marked = [x for y in range(first, last + 1) for x, p in enumerate(rows[y]) if is_marked(p)]
    if not marked:
        return 0.0, len(blocks)
    return (max(marked) - min(ink) + 1) / (max(ink) - min(ink) + 1), len(blocks)


# The marked share of "mi mi mi mi" once 1, 2, 3 or 4 pieces are sung: up to
# the end of the last piece sung, in whatever font the desktop gives (an "m"
# is wider than an "i" and a space, so the shares are not quarters).
SHARES = {1: (0.1, 0.35), 2: (0.38, 0.62), 3: (0.65, 0.88), 4: (0.95, 1.0)}


def sung_at(position):
    return sum(1 for seconds, _ in PIECES[:4] if seconds <= position)


class LyricsTest(unittest.TestCase):
    def lyrics_window(self, player, timeout=15):
        def found():
            result = player.session.run(["xdotool", "search", "--all", "--pid", str(player.pid), "--onlyvisible",
                                         "--name", LYRICS_TITLE])
            ids = [int(line) for line in result.stdout.split()]
            return ids[0] if ids else None
        return wait_for(found, timeout, "the lyrics window")

    def wait_share(self, session, window, low, high, what):
        seen = []

        def check():
            seen.append(marked_share(window_pixels(session, window))[0])
            return seen[-1] is not None and low <= seen[-1] <= high

        try:
            wait_for(check, 10, what, interval=0.05)
        except TimeoutError as error:
            raise AssertionError(f"{error}; marked shares seen {seen[-5:]}") from None

    def test_words_follow_the_song_and_the_window_is_remembered(self):
        with Session() as session:
            song = session.write_file("prova.kar", karaoke_song())
            plain = session.write_file("plain.mid", plain_song())
            player = session.start_player([song, plain], env=SMALL_SOUNDFONT)
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            self.assertEqual(ctl("metadata", "xesam:asText"), WHOLE_TEXT)

            # Ctrl+T on the player opens the lyrics window. A key typed in the
            # first moments may find the window not yet focused: like a user,
            # the test types it again when nothing opened.
            lyrics = None
            for _ in range(3):
                session.run(["xdotool", "windowfocus", "--sync", str(player.window)], check=True)
                session.run(["xdotool", "key", "ctrl+t"], check=True)
                try:
                    lyrics = self.lyrics_window(player, timeout=5)
                    break
                except TimeoutError:
                    continue
            self.assertIsNotNone(lyrics, "Ctrl+T opened no lyrics window")
            state = os.path.join(session.env["XDG_CONFIG_HOME"], "tunewheel", "lyrics-window.ini")
            wait_for(lambda: os.path.exists(state), 5, "the lyrics window's state kept")
            with open(state) as f:
                self.assertEqual(f.read(), "Open=1\n")

            # Paused past the second piece: two of the line's four are marked.
            wait_for(lambda: float(ctl("position") or 0) >= 2.4, 15, "the song past 2.4 s")
            ctl("pause")
            ctl.wait(["status"], "Paused")
            position = float(ctl("position"))
            sung = sung_at(position)
            self.assertGreaterEqual(sung, 2, position)
            self.wait_share(session, lyrics, *SHARES[sung], f"{sung} pieces marked at {position}")
            save_png(session, lyrics, session.path("lyrics-paused.png"))

            # A seek back while paused: one piece marked.
            ctl("position", "1.5")
            wait_for(lambda: abs(float(ctl("position") or 0) - 1.5) < 0.05, 10, "the seek taken")
            self.wait_share(session, lyrics, *SHARES[1], "one piece marked after the seek")

            # Playing again, the marks move on with the song: all four by 4 s.
            ctl("play")
            self.wait_share(session, lyrics, *SHARES[4], "the whole first line marked")

            # The next song has no words: a quiet grey line, nothing marked.
            ctl("next")
            ctl.wait(["metadata", "xesam:title"], "plain.mid")
            self.assertIsNone(ctl("metadata", "xesam:asText"))
            def one_grey_line():
                share, blocks = marked_share(window_pixels(session, lyrics))
                return share == 0.0 and blocks == 1
            wait_for(one_grey_line, 10, "the no-words message alone")

            player.close()
            self.assertEqual(player.wait_exit(), 0)
            with open(state) as f:
                self.assertEqual(f.read(), "Open=1\n", "closing the player keeps the lyrics window open")

            # The next run opens it at once.
            again = session.start_player([song], env=SMALL_SOUNDFONT)
            again.wait_window()
            self.lyrics_window(again)
            keep = os.environ.get("TW_LYRICS_SHOT")
            if keep:
                ctl.wait(["status"], "Playing")
                wait_for(lambda: float(ctl("position") or 0) >= 2.3, 15, "the song past 2.3 s")
                save_png(session, self.lyrics_window(again), keep)
            again.close()
            self.assertEqual(again.wait_exit(), 0)

    def test_each_piece_is_marked_within_50_ms_of_its_note(self):
        # A piece and a short note every second, the line's four pieces of one
        # width; the lyrics window open from the start (kept open before).
        times = [2.0, 3.0, 4.0, 5.0]
        events = [(0, text_event("@KMIDI KARAOKE FILE"))]
        for i, seconds in enumerate(times):
            events.append((smf.ticks(seconds), text_event(("/" if i == 0 else "") + "mi ")))
            events += smf.notes(smf.ticks(seconds), smf.ticks(seconds + 0.3), [72])
        song = smf.song(events, smf.ticks(6.5))
        with Session() as session:
            path = session.write_file("timed.kar", song)
            folder = os.path.join(session.env["XDG_CONFIG_HOME"], "tunewheel")
            os.makedirs(folder)
            with open(os.path.join(folder, "lyrics-window.ini"), "w") as f:
                f.write("Open=1\n")
            recording = session.record()
            player = session.start_player([path], env=SMALL_SOUNDFONT)
            player.wait_window()
            lyrics = self.lyrics_window(player)
            blocks = wait_for(lambda: text_blocks(window_pixels(session, lyrics), is_ink), 10, "the words drawn")
            watch = RowWatch(session, lyrics, (blocks[0][0] + blocks[0][1]) // 2)
            # When the marked part of the line grows, on the recording's clock.
            marks = []
            last = 0
            deadline = time.monotonic() + 15
            while len(marks) < len(times) and time.monotonic() < deadline:
                before = time.monotonic()
                marked = sum(1 for p in watch.pixels() if is_marked(p))
                if marked > last:
                    marks.append(recording.at(before))
                    last = marked
            watch.close()
            recording.wait_recorded(recording.now() + 0.5)
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            # Where each note starts in the recording: a rise after a third
            # of a second below the level (the note before has died away).
            onsets = []
            level = recording.profile(0.01)
            for i in range(30, len(level)):
                if level[i] > 0.002 and max(level[i - 30:i]) <= 0.002:
                    onsets.append(i * 0.01)
            recording.stop()
            self.assertEqual(len(marks), len(times), f"marks {marks}")
            self.assertGreaterEqual(len(onsets), len(times), f"onsets {onsets}")
            for mark, onset in zip(marks, onsets):
                self.assertLess(abs(mark - onset), 0.05, f"marks {marks}, notes {onsets}")


def shift_jis_song():
    """A song written on a Japanese system: its track name and its words in
    Shift-JIS, one line of words to a lyric event."""
    title = "さくら さくら".encode("shift_jis")
    events = [(0, b"\xff\x03" + bytes([len(title)]) + title)]
    for n, line in enumerate(["さくら さくら\r", "やよいの そらは\r", "みわたす かぎり"]):
        data = line.encode("shift_jis")
        events.append((smf.ticks(0.5 + n), b"\xff\x05" + bytes([len(data)]) + data))
    events += smf.notes(smf.ticks(0.1), smf.ticks(4), [60])
    return smf.song(events, smf.ticks(SONG_SECONDS))


class SongTextTest(unittest.TestCase):
    def test_a_shift_jis_title_and_words_read_as_japanese_on_the_media_controls(self):
        with Session() as session:
            song = session.write_file("sakura.mid", shift_jis_song())
            player = session.start_player([song], env=SMALL_SOUNDFONT)
            player.wait_window()
            ctl = Mpris(session)
            ctl.wait(["status"], "Playing")
            ctl.wait(["metadata", "xesam:title"], "さくら さくら")
            self.assertEqual(ctl("metadata", "xesam:asText"), "さくら さくら\nやよいの そらは\nみわたす かぎり")
            player.close()
            self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
