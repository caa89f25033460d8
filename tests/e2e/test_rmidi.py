"""RMI files that bring their own instruments, in the real program: a song
whose embedded SoundFont's only preset is a pure tone at a pitch no piano key
gives sounds with that tone; the next song, without a bank, plays with the
user's SoundFont (a piano); a damaged bank is said in a message box, and its
song then plays with the user's SoundFont."""

import unittest
import wave

import smf
import soundbank
import uif
from harness import Session
from waits import wait_for

SMALL_SOUNDFONT = {"TUNEWHEEL_SOUNDFONT": "/usr/share/sounds/sf2/TimGM6mb.sf2"}
PIANO_HZ = 440.0  # key 69 on a piano


def tone_song():
    """Key 69 on bank 1 (where the default offset puts the bank's bank 0),
    program 0, from 0.1 s to 1.6 s; the song ends at 2.5 s."""
    events = [(0, bytes([0xB0, 0, 1])), (0, bytes([0xC0, 0]))]
    events += smf.notes(smf.ticks(0.1), smf.ticks(1.6), [soundbank.ROOT_KEY])
    return smf.song(events, smf.ticks(2.5))


def recorded_left(session):
    with wave.open(session.path("logs", "record.wav"), "rb") as w:
        frames = w.readframes(w.getnframes())
    return [int.from_bytes(frames[i:i + 2], "little", signed=True) for i in range(0, len(frames), 4)]


def pitch_of(samples, start, end):
    """Which of the tone and the piano's key dominates that stretch (seconds)."""
    piece = samples[int(start * soundbank.RATE):int(end * soundbank.RATE)]
    best, energies = soundbank.strongest(piece, soundbank.RATE, [soundbank.TONE_HZ, PIANO_HZ])
    other = min(energies.values())
    return best, energies[best] / max(other, 1e-9)


class RmiBankTest(unittest.TestCase):
    def test_the_song_sounds_with_its_own_bank_and_the_next_one_without(self):
        with Session() as session:
            own = session.write_file("own.rmi", soundbank.rmi(tone_song(), soundbank.sine_soundfont()))
            plain = session.write_file("plain.mid", tone_song())
            recording = session.record()
            player = session.start_player([own, plain], settings=uif.settings_file([("LoopMode", 0)]),
                                          env=SMALL_SOUNDFONT)
            player.wait_window()
            recording.wait_until(lambda r: len(r.runs()) >= 2 and r.seconds() > r.runs()[1][1] + 0.5, 40,
                                 "two songs heard")
            self.assertEqual(player.boxes(), [], "a sound bank that loads says nothing")
            runs = recording.runs()
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()
            samples = recorded_left(session)
            for (start, end), expected, what in ((runs[0], soundbank.TONE_HZ, "the song with its own bank"),
                                                 (runs[1], PIANO_HZ, "the next song, without one")):
                middle = (start + end) / 2
                best, ratio = pitch_of(samples, middle - 0.4, middle + 0.4)
                self.assertEqual(best, expected, f"{what}: {recording.describe()}")
                self.assertGreater(ratio, 100, what)

    def test_a_damaged_bank_is_said_and_the_song_plays_with_the_users_soundfont(self):
        font = soundbank.sine_soundfont()
        # Its size still says the whole: the file ends inside it.
        damaged = soundbank.rmi(tone_song(), font[:len(font) // 2])
        with Session() as session:
            path = session.write_file("damaged.rmi", damaged)
            recording = session.record()
            player = session.start_player([path], settings=uif.settings_file([("LoopMode", 0)]),
                                          env=SMALL_SOUNDFONT)
            player.wait_window()
            boxes = wait_for(player.boxes, 20, "the message about the song's bank")
            self.assertEqual([title for _, title in boxes], ["Attenzione"])
            # The box is answered as a user does, with its OK button's key.
            box = boxes[0][0]
            session.run(["xdotool", "windowfocus", "--sync", str(box)], check=True)
            session.run(["xdotool", "key", "Return"], check=True)
            wait_for(lambda: player.boxes() == [], 10, "the message closed")
            start = recording.wait_sound(20, after=0.0)
            recording.wait_recorded(start + 1.2)
            player.close()
            self.assertEqual(player.wait_exit(), 0)
            recording.stop()
            best, ratio = pitch_of(recorded_left(session), start + 0.3, start + 1.1)
            self.assertEqual(best, PIANO_HZ, recording.describe())
            self.assertGreater(ratio, 100)


if __name__ == "__main__":
    unittest.main()
