#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/midifile/Song.h"

namespace tw {

// Puts note-offs ahead of note-ons at one tick while a list sorted by time
// is built: where, at one tick, a note-on comes before a note-off of the same
// key and channel, and a note of that key was already sounding before the
// tick, the note-off is moved ahead of the note-on: it ends the old note, and
// the new one must not be cut. A note that begins and ends at the same tick
// keeps its order, so it never hangs. Everything else keeps its order.
class NoteOrder {
 public:
  NoteOrder();

  // To be called for every event in list order, with its index, before or
  // after it is stored there; may reorder the events of the tick before.
  void Add(std::vector<SongEvent>& events, std::size_t index, const SongEvent& e) {
    if (e.Time != groupTime_) {
      EndGroup(events, index);
      groupTime_ = e.Time;
    }
    if (e.Kind == SongEventKind::Channel && IsNoteStatus(e.Status)) {
      Note(e);
    }
  }
  // To be called once all events are added.
  void Finish(std::vector<SongEvent>& events) { EndGroup(events, events.size()); }

 private:
  // What one key of one channel holds while the events are walked in order.
  struct Slot {
    std::int32_t lastOnTime = -1;  // time of its latest note-on
    std::uint16_t sounding = 0;    // notes on so far (saturating)
    std::uint16_t beforeOn = 0;    // notes on just before the first note-on at lastOnTime
  };
  static std::size_t SlotOf(const SongEvent& e) noexcept {
    return (static_cast<std::size_t>(e.Status & kChannelMask) << 7) | (e.Data1 & kDataMask);
  }

  void Note(const SongEvent& e) {
    Slot& s = slots_[SlotOf(e)];
    if ((e.Status & kNoteOnBit) != 0 && e.Data2 != 0) {
      if (s.lastOnTime != e.Time) {
        s.lastOnTime = e.Time;
        s.beforeOn = s.sounding;
      }
      s.sounding += s.sounding != 0xFFFF ? 1 : 0;
    } else {
      // A note-off after a note-on of its key at this tick, while an older
      // note of that key sounds: the tick needs reordering.
      if (s.lastOnTime == e.Time && s.beforeOn > 0) {
        reorder_ = true;
      }
      s.sounding -= s.sounding != 0 ? 1 : 0;
    }
  }
  void EndGroup(std::vector<SongEvent>& events, std::size_t end);
  void ReorderGroup(std::vector<SongEvent>& events, std::size_t end);

  // In place rather than on the heap: one load less for every note.
  std::array<Slot, 16 * 128> slots_{};
  std::size_t groupStart_ = 0;
  std::int32_t groupTime_ = 0;
  bool reorder_ = false;
  std::vector<std::uint32_t> firstOn_;  // per slot, in ReorderGroup only
  std::vector<std::uint32_t> budget_;
  std::vector<std::uint64_t> keys_;
  std::vector<SongEvent> group_;
};

// The same for a list already sorted by time.
void OrderNoteOffs(std::vector<SongEvent>& events);

}  // namespace tw
