#include "platform/music/SongOrder.h"

#include <algorithm>
#include <cstdint>

namespace tw {

namespace {

constexpr std::size_t kNoteSlots = 16 * 128;

inline std::size_t NoteSlot(const SongEvent& e) noexcept {
  return (static_cast<std::size_t>(e.Status & 0x0F) << 7) | (e.Data1 & 0x7Fu);
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// What one key of one channel holds while the events are walked in order.
struct NoteSlotState {
  std::uint32_t stamp = 0;     // the tick group that last touched it
  std::uint32_t sounding = 0;  // notes on so far
  std::uint32_t before = 0;    // notes on before the current tick
  std::uint32_t firstOn = 0;   // place in the group of its first note-on, or kNone
};

// Reorders the events of one tick group, [begin, end), whose slot states
// describe that group.
void ReorderGroup(std::vector<SongEvent>& events, std::size_t begin, std::size_t end,
                  const std::vector<NoteSlotState>& slots, std::vector<std::uint32_t>& budget,
                  std::vector<std::uint64_t>& keys, std::vector<SongEvent>& group) {
  for (std::size_t k = begin; k < end; ++k) {
    if (events[k].IsNoteOff()) {
      budget[NoteSlot(events[k])] = slots[NoteSlot(events[k])].before;
    }
  }
  // Sort keys: (anchor, 0 for a moved note-off / 1 otherwise, place). A
  // moved note-off takes the place of the first note-on of its key and goes
  // just before it.
  keys.clear();
  for (std::size_t k = begin; k < end; ++k) {
    const SongEvent& e = events[k];
    const auto place = static_cast<std::uint64_t>(k - begin);
    std::uint64_t anchor = place;
    std::uint64_t late = 1;
    if (e.IsNoteOff()) {
      const std::size_t slot = NoteSlot(e);
      // Every note-off ends one of the notes sounding from before, as long
      // as there are any; only one that follows a note-on moves.
      if (budget[slot] > 0) {
        --budget[slot];
        if (slots[slot].firstOn < place) {
          anchor = slots[slot].firstOn;
          late = 0;
        }
      }
    }
    keys.push_back((anchor << 33) | (late << 32) | place);
  }
  std::sort(keys.begin(), keys.end());
  group.assign(events.begin() + static_cast<std::ptrdiff_t>(begin),
               events.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t k = 0; k < keys.size(); ++k) {
    events[begin + k] = group[keys[k] & 0xFFFFFFFFu];
  }
}

}  // namespace

void OrderNoteOffs(std::vector<SongEvent>& events) {
  std::vector<NoteSlotState> slots(kNoteSlots);
  std::vector<std::uint32_t> budget(kNoteSlots);
  std::vector<std::uint64_t> keys;
  std::vector<SongEvent> group;
  const std::size_t n = events.size();
  if (n < 2) {
    return;
  }
  std::uint32_t stamp = 1;
  std::size_t groupStart = 0;
  std::int32_t groupTime = events[0].Time;
  bool reorder = false;
  // The group's events are reordered in place, so this pointer stays good.
  const SongEvent* const data = events.data();
  for (std::size_t k = 0; k < n; ++k) {
    const SongEvent e = data[k];
    if (e.Time != groupTime) {
      if (reorder) {
        ReorderGroup(events, groupStart, k, slots, budget, keys, group);
        reorder = false;
      }
      groupStart = k;
      groupTime = e.Time;
      if (++stamp == 0) {
        for (NoteSlotState& s : slots) {
          s.stamp = 0;
        }
        stamp = 1;
      }
    }
    if (e.Kind != SongEventKind::Channel || (e.Status & 0xE0u) != 0x80u) {
      continue;  // not a note
    }
    // Written without branches on the data: notes on and off interleave
    // in no order a predictor could learn.
    const bool on = (e.Status & 0x10u) != 0 && e.Data2 != 0;
    NoteSlotState& s = slots[NoteSlot(e)];
    const bool fresh = s.stamp != stamp;
    s.stamp = stamp;
    s.before = fresh ? s.sounding : s.before;
    const std::uint32_t firstOn = fresh ? kNone : s.firstOn;
    const auto place = static_cast<std::uint32_t>(k - groupStart);
    s.firstOn = on ? std::min(firstOn, place) : firstOn;
    reorder |= !on & (firstOn != kNone) & (s.before > 0);
    s.sounding = on ? s.sounding + 1 : s.sounding - (s.sounding > 0 ? 1 : 0);
  }
  if (reorder) {
    ReorderGroup(events, groupStart, n, slots, budget, keys, group);
  }
}

}  // namespace tw
