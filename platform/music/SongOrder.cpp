#include "platform/music/SongOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tw {

namespace {

constexpr std::size_t kNoteSlots = 16 * 128;

inline std::size_t NoteSlot(const SongEvent& e) noexcept {
  return (static_cast<std::size_t>(e.Status & 0x0F) << 7) | (e.Data1 & 0x7Fu);
}

// Two sorted runs into out; on equal times the left run goes first. Without
// branches on the data: the comparison picks the element and the steps.
SongEvent* MergeTwo(const SongEvent* a, const SongEvent* aEnd, const SongEvent* b, const SongEvent* bEnd,
                    SongEvent* out) noexcept {
  while (a != aEnd && b != bEnd) {
    const bool takeB = b->Time < a->Time;
    *out++ = takeB ? *b : *a;
    b += takeB;
    a += !takeB;
  }
  out = std::copy(a, aEnd, out);
  return std::copy(b, bEnd, out);
}

}  // namespace

void MergeRuns(std::vector<SongEvent>& events, const std::vector<std::size_t>& bounds) {
  std::vector<std::size_t> runs;
  runs.reserve(bounds.size());
  for (std::size_t b : bounds) {
    if (runs.empty() || b != runs.back()) {
      runs.push_back(b);  // empty runs drop out
    }
  }
  if (runs.size() <= 2) {
    return;
  }
  std::vector<SongEvent> other(events.size());
  std::vector<SongEvent>* from = &events;
  std::vector<SongEvent>* to = &other;
  // Bottom-up: neighbours merge pairwise, so earlier runs stay first on ties.
  while (runs.size() > 2) {
    std::vector<std::size_t> next;
    next.reserve(runs.size() / 2 + 2);
    std::size_t i = 0;
    for (; i + 2 < runs.size(); i += 2) {
      next.push_back(runs[i]);
      MergeTwo(from->data() + runs[i], from->data() + runs[i + 1], from->data() + runs[i + 1],
               from->data() + runs[i + 2], to->data() + runs[i]);
    }
    if (i + 1 < runs.size()) {
      next.push_back(runs[i]);
      std::copy(from->data() + runs[i], from->data() + runs[i + 1], to->data() + runs[i]);
    }
    next.push_back(runs.back());
    runs.swap(next);
    std::swap(from, to);
  }
  if (from != &events) {
    events.swap(other);
  }
}

void OrderNoteOffs(std::vector<SongEvent>& events) {
  std::array<std::uint32_t, kNoteSlots> sounding{};   // notes on before the current tick
  std::array<std::uint32_t, kNoteSlots> seenStamp{};  // tick group in which a note-on was seen
  std::array<std::uint32_t, kNoteSlots> firstOn{};    // its place in the group
  std::uint32_t stamp = 0;
  std::vector<std::uint64_t> keys;
  std::vector<SongEvent> group;

  const std::size_t n = events.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && events[j].Time == events[i].Time) {
      ++j;
    }
    if (j - i > 1) {
      if (++stamp == 0) {
        seenStamp.fill(0);
        stamp = 1;
      }
      bool reorder = false;
      for (std::size_t k = i; k < j; ++k) {
        const SongEvent& e = events[k];
        if (e.IsNoteOn()) {
          const std::size_t slot = NoteSlot(e);
          if (seenStamp[slot] != stamp) {
            seenStamp[slot] = stamp;
            firstOn[slot] = static_cast<std::uint32_t>(k - i);
          }
        } else if (e.IsNoteOff()) {
          const std::size_t slot = NoteSlot(e);
          reorder = reorder || (seenStamp[slot] == stamp && sounding[slot] > 0);
        }
      }
      if (reorder) {
        // Sort keys: (anchor, 0 for a moved note-off / 1 otherwise, place).
        // A moved note-off takes the place of the first note-on of its key
        // and goes just before it; each one ends one note sounding before.
        std::array<std::uint32_t, kNoteSlots> budget = sounding;
        keys.clear();
        for (std::size_t k = i; k < j; ++k) {
          const SongEvent& e = events[k];
          const auto place = static_cast<std::uint64_t>(k - i);
          std::uint64_t anchor = place;
          std::uint64_t late = 1;
          if (e.IsNoteOff()) {
            const std::size_t slot = NoteSlot(e);
            // Every note-off ends one of the notes sounding from before, as
            // long as there are any; only one that follows a note-on moves.
            if (budget[slot] > 0) {
              --budget[slot];
              if (seenStamp[slot] == stamp && firstOn[slot] < place) {
                anchor = firstOn[slot];
                late = 0;
              }
            }
          }
          keys.push_back((anchor << 33) | (late << 32) | place);
        }
        std::sort(keys.begin(), keys.end());
        group.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.begin() + static_cast<std::ptrdiff_t>(j));
        for (std::size_t k = 0; k < keys.size(); ++k) {
          events[i + k] = group[keys[k] & 0xFFFFFFFFu];
        }
      }
    }
    for (std::size_t k = i; k < j; ++k) {
      const SongEvent& e = events[k];
      if (e.IsNoteOn()) {
        ++sounding[NoteSlot(e)];
      } else if (e.IsNoteOff()) {
        std::uint32_t& count = sounding[NoteSlot(e)];
        count -= count > 0 ? 1 : 0;
      }
    }
    i = j;
  }
}

}  // namespace tw
