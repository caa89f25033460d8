#include "platform/midifile/SongOrder.h"

#include <algorithm>

namespace tw {

namespace {

constexpr std::size_t kNoteSlots = 16 * 128;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

NoteOrder::NoteOrder() : firstOn_(kNoteSlots, kNone), budget_(kNoteSlots) {}

void NoteOrder::EndGroup(std::vector<SongEvent>& events, std::size_t end) {
  if (reorder_) {
    ReorderGroup(events, end);
    reorder_ = false;
  }
  groupStart_ = end;
}

void NoteOrder::ReorderGroup(std::vector<SongEvent>& events, std::size_t end) {
  const std::size_t begin = groupStart_;
  for (std::size_t k = begin; k < end; ++k) {
    const SongEvent& e = events[k];
    if (e.IsNoteOn() && firstOn_[SlotOf(e)] == kNone) {
      firstOn_[SlotOf(e)] = static_cast<std::uint32_t>(k - begin);
      budget_[SlotOf(e)] = slots_[SlotOf(e)].beforeOn;
    }
  }
  // Sort keys: (anchor, 0 for a moved note-off / 1 otherwise, place). A
  // moved note-off takes the place of the first note-on of its key and goes
  // just before it. Each one ends one of the notes sounding from before the
  // first note-on, as long as there are any; the others keep their place.
  keys_.clear();
  for (std::size_t k = begin; k < end; ++k) {
    const SongEvent& e = events[k];
    const auto place = static_cast<std::uint64_t>(k - begin);
    std::uint64_t anchor = place;
    std::uint64_t late = 1;
    if (e.IsNoteOff()) {
      const std::size_t slot = SlotOf(e);
      if (firstOn_[slot] < place && budget_[slot] > 0) {
        --budget_[slot];
        anchor = firstOn_[slot];
        late = 0;
      }
    }
    keys_.push_back((anchor << 33) | (late << 32) | place);
  }
  std::sort(keys_.begin(), keys_.end());
  group_.assign(events.begin() + static_cast<std::ptrdiff_t>(begin),
                events.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    events[begin + k] = group_[keys_[k] & 0xFFFFFFFFu];
  }
  for (std::size_t k = begin; k < end; ++k) {
    if (events[k].IsNoteOn()) {
      firstOn_[SlotOf(events[k])] = kNone;
    }
  }
}

void OrderNoteOffs(std::vector<SongEvent>& events) {
  NoteOrder order;
  for (std::size_t k = 0; k < events.size(); ++k) {
    order.Add(events, k, events[k]);
  }
  order.Finish(events);
}

}  // namespace tw
