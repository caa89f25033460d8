"""What a user hears: songs given on the command line, recorded from the sound server."""

import array
import unittest
import wave

import recorder
import smf
import uif
from harness import Session
from recorder import SILENCE
from waits import wait_for

CHORD = [60, 64, 67]

# The harness gives every player the small SoundFont, which loads in a
# moment: the chord tests time the start of the song, not the loading of a
# large SoundFont, which the window never waits for.


def _assert_streams(test, session, player):
    """Silence only means something when the player is connected for sound.
    The player opens its stream once its SoundFont is loaded, which may come
    after its window shows."""
    try:
        session.wait_sink_inputs(20)
    except TimeoutError:
        test.fail("the player has no stream on the sound server; stderr: " + player.stderr()[-2000:])


class ChordAtStartTest(unittest.TestCase):
    """A song whose only notes are a chord at its very start is heard at once."""

    def check_chord_heard(self, tick):
        end = tick + smf.ticks(1.5)
        song = smf.song(smf.notes(tick, end, CHORD), end)
        with Session() as session:
            path = session.write_file("chord.mid", song)
            recording = session.record()
            player = session.start_player([path])
            player.wait_window()
            recording.wait_until(lambda r: r.first_sound() is not None or r.now() > r.at(player.window_seen_at) + 2.5,
                                 30, "sound or 2.5 s of recording after the window showed")
            _assert_streams(self, session, player)
            first = recording.first_sound()
            self.assertIsNotNone(first, "the chord was not heard: " + recording.describe())
            # Both moments on the recording's clock (recorder.py), placed now
            # that the recording has run for a while. The window's moment is
            # when the test first saw it, at most one look (0.1 s) after it
            # showed, which only widens the bound. The song starts while the
            # window loads and sounds once the small SoundFont is ready and
            # the stream has opened: on this 2-core machine the chord came
            # between 0.09 s before and 0.04 s after the window. A second
            # leaves room for a loaded machine, while a chord that waits for
            # something else (a large SoundFont's load, a stream that opens
            # only at the next song) still fails.
            shown = recording.at(player.window_seen_at)
            self.assertLess(first, shown + 1.0, f"the chord came {first - shown:.2f} s after the window: "
                            + recording.describe())
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()

    def test_chord_at_tick_0_is_heard(self):
        self.check_chord_heard(0)

    def test_chord_at_tick_1_is_heard(self):
        self.check_chord_heard(1)


class PlaylistEndTest(unittest.TestCase):
    """A two-song list named on the command line plays both songs in order;
    with Loop released it then falls silent, with Loop pressed it starts again."""

    @staticmethod
    def songs():
        # Song 1: one note, then a second of rest before its end. Song 2: two
        # notes with a rest between, and a rest before its end. So the
        # recording shows three sounding stretches, one for song 1 and two for
        # song 2, each apart from the next by about a second of silence.
        first = smf.song(smf.notes(smf.ticks(0.1), smf.ticks(0.5), [55]), smf.ticks(1.5))
        second = smf.song(smf.notes(smf.ticks(0.1), smf.ticks(0.5), [72]) +
                          smf.notes(smf.ticks(1.5), smf.ticks(1.9), [72]), smf.ticks(2.9))
        return first, second

    def play_list(self, loop_mode):
        first, second = self.songs()
        with Session() as session:
            session.write_file("one.mid", first)
            session.write_file("two.mid", second)
            # Relative lines: the entries are found beside the list.
            playlist = session.write_file("list.m3u", b"#EXTM3U\r\none.mid\r\ntwo.mid\r\n")
            recording = session.record()
            player = session.start_player([playlist], settings=uif.settings_file([("LoopMode", loop_mode)]))
            player.wait_window()
            _assert_streams(self, session, player)

            def settled(r):
                runs = r.runs()
                return len(runs) >= 4 or (len(runs) == 3 and r.seconds() > runs[2][1] + 3.0)

            recording.wait_until(settled, 40, "three sounding stretches and 3 s after them")
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()
            return recording

    def test_loop_off_plays_both_songs_then_silence(self):
        recording = self.play_list(0)
        runs = recording.runs()
        self.assertEqual(len(runs), 3, "song 1, then song 2's two notes: " + recording.describe())
        song1, song2a, song2b = runs
        self.assertGreater(song2a[0] - song1[1], 0.5, "no rest between the songs: " + recording.describe())
        self.assertGreater(song2b[0] - song2a[1], 0.5, recording.describe())
        self.assertLess(recording.rms(song2b[1] + 1.0, recording.seconds()), SILENCE,
                        "the list went on after its last song: " + recording.describe())

    def test_loop_on_starts_the_list_again(self):
        recording = self.play_list(-1)
        self.assertGreaterEqual(len(recording.runs()), 4,
                                "song 1 should follow song 2: " + recording.describe())


class SongToSongTest(unittest.TestCase):
    """A song written to loop loops: with Loop on, a one-song list starts the
    song again exactly where it ended, its first note one song's length after
    the previous one's, without a gap."""

    SECONDS = 1.5  # 1440 ticks at 120 bpm: a whole number of ticks
    HITS = 6

    @staticmethod
    def left_channel(path):
        with wave.open(path) as w:
            data = w.readframes(w.getnframes())
        return array.array("h", data)[0::2]

    @staticmethod
    def onsets(left, threshold=600, quiet_frames=22050):
        """Frames of the recording where a sample first reaches threshold after
        at least quiet_frames below it (left channel, 16 bits)."""
        found = []
        quiet = quiet_frames
        for i, s in enumerate(left):
            if abs(s) >= threshold:
                if quiet >= quiet_frames:
                    found.append(i)
                quiet = 0
            else:
                quiet += 1
        return found

    def test_loop_on_one_song_plays_it_again_without_a_gap(self):
        # A short wood-block hit at tick 0, and nothing else until the end.
        end = smf.ticks(self.SECONDS)
        song = smf.song([(0, bytes([0xC0, 115])), (0, smf.note_on(76, 120)), (24, smf.note_off(76))], end)
        with Session() as session:
            path = session.write_file("hit.mid", song)
            playlist = session.write_file("one.m3u", b"#EXTM3U\r\nhit.mid\r\n")
            recording = session.record()
            player = session.start_player([playlist], settings=uif.settings_file([("LoopMode", -1)]))
            player.wait_window()
            _assert_streams(self, session, player)
            recording.wait_until(lambda r: len(r.runs(bridge=0.05)) > self.HITS, 40,
                                 f"{self.HITS + 1} hits of the looping song")
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()
            left = self.left_channel(session.path("logs", "record.wav"))
        hits = self.onsets(left, threshold=1)
        self.assertGreaterEqual(len(hits), self.HITS, f"hits at frames {hits}")
        # The song's first note keeps its attack: from its first sample the
        # first hit is the second one, sample for sample, not the second one
        # from some frames on (a stream whose first frames the sound server
        # lost). The search looks up to 1200 frames (27 ms) into the second hit.
        def mismatch(shift):
            return sum(abs(left[hits[0] + i] - left[hits[1] + shift + i]) for i in range(0, 2000, 4))
        shift = min(range(0, 1200), key=mismatch)
        self.assertLessEqual(shift, 16, f"the first hit begins {shift} frames into the sound of the second")
        hits = self.onsets(left)
        gaps = [(b - a) / recorder.RATE - self.SECONDS for a, b in zip(hits, hits[1:self.HITS])]
        # Each hit sits on the synthesizer's 64-frame block, so two hits lie
        # within 1.5 ms of their exact distance. A gap between the songs adds
        # the rest of the output's period after the end and the time the
        # window takes to start the song again: 5 ms or more at every loop.
        # A machine too busy to feed the sound server in time adds silence
        # to some loops whatever the player does; not to all of them.
        self.assertLess(min(abs(g) for g in gaps), 0.002, f"gaps between the loops, s: {gaps}")
        self.assertTrue(all(g > -0.002 for g in gaps), f"a loop began early, gaps in s: {gaps}")


if __name__ == "__main__":
    unittest.main()
