// The MIDI file reader over arbitrary bytes: it must never crash, hang or
// grow without bound, and what it returns must hold together.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "common/TempoMap.h"
#include "fuzz/FuzzCheck.h"
#include "platform/midifile/SmfReader.h"
#include "platform/midifile/SongLyrics.h"

using tw::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tw::SongOrError result = tw::ReadSong(std::span<const std::uint8_t>(data, size), "fuzz.mid");
  if (const tw::Song* song = std::get_if<tw::Song>(&result)) {
    std::int32_t previous = 0;
    for (const tw::SongEvent& e : song->Events) {
      Check(e.Time >= previous && e.Time <= song->Length);
      previous = e.Time;
      if (e.Kind == tw::SongEventKind::Channel) {
        Check(e.Status >= 0x80 && e.Status < 0xF0 && e.Data1 < 0x80 && e.Data2 < 0x80);
      } else {
        Check(e.PayloadIndex() < song->Payloads.size());
        const tw::SongPayload& p = song->Payloads[e.PayloadIndex()];
        Check(std::size_t{p.Offset} + p.Length <= song->Bytes.size());
      }
    }
    Check(!song->TempoPoints.empty() && song->TempoPoints.front().Time == 0);
    const tw::TempoMap map(song->TempoPoints);
    const double seconds = map.TicksToSeconds(song->Length);
    Check(seconds >= 0.0);
    Check(song->Events.size() <= size);  // every event takes bytes of the file
    // The words: in singing order, inside the song, never an empty piece.
    previous = 0;
    for (const tw::LyricSyllable& word : tw::SongLyrics(*song)) {
      Check(word.Time >= previous && word.Time <= song->Length && !word.Text.empty());
      previous = word.Time;
    }
  }
  return 0;
}
