#include "platform/music/SongOrder.h"

#include <algorithm>

namespace tw {

namespace {

constexpr std::size_t kNoteSlots = 16 * 128;

}  // namespace

NoteOrder::NoteOrder() : slots_(kNoteSlots), budget_(kNoteSlots) {}

void NoteOrder::EndGroup(std::vector<SongEvent>& events, std::size_t end) {
  if (reorder_) {
    ReorderGroup(events, end);
    reorder_ = false;
  }
  groupStart_ = end;
  if (++stamp_ == 0) {
    for (Slot& s : slots_) {
      s.stamp = 0;
    }
    stamp_ = 1;
  }
}

void NoteOrder::ReorderGroup(std::vector<SongEvent>& events, std::size_t end) {
  const std::size_t begin = groupStart_;
  for (std::size_t k = begin; k < end; ++k) {
    if (events[k].IsNoteOff()) {
      budget_[SlotOf(events[k])] = slots_[SlotOf(events[k])].before;
    }
  }
  // Sort keys: (anchor, 0 for a moved note-off / 1 otherwise, place). A
  // moved note-off takes the place of the first note-on of its key and goes
  // just before it.
  keys_.clear();
  for (std::size_t k = begin; k < end; ++k) {
    const SongEvent& e = events[k];
    const auto place = static_cast<std::uint64_t>(k - begin);
    std::uint64_t anchor = place;
    std::uint64_t late = 1;
    if (e.IsNoteOff()) {
      const std::size_t slot = SlotOf(e);
      // Every note-off ends one of the notes sounding from before, as long
      // as there are any; only one that follows a note-on moves.
      if (budget_[slot] > 0) {
        --budget_[slot];
        if (slots_[slot].firstOn < place) {
          anchor = slots_[slot].firstOn;
          late = 0;
        }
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
}

void OrderNoteOffs(std::vector<SongEvent>& events) {
  NoteOrder order;
  for (std::size_t k = 0; k < events.size(); ++k) {
    order.Add(events, k, events[k]);
  }
  order.Finish(events);
}

}  // namespace tw
