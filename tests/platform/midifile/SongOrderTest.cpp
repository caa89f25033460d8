/*
 * Tests OrderNoteOffs, which reorders channel events within a tick. Each case's list is reordered
 * in place and then rendered by ChannelEvents as "time:status d1 d2" in two-digit hex. The cases
 * show a note-off (or a note-on with velocity zero) moving ahead of a note-on for the same channel
 * and key in that tick, when it ends a note begun earlier. Events for other keys or channels,
 * zero-length notes and notes already ended in the tick keep their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReadHelpers.h"
#include "platform/midifile/SongOrder.h"

namespace tw::test {
namespace {

// The status byte carries the channel in its low nibble, so 0x90 and 0x91 are note-ons on
// different channels.
SongEvent Ch(std::int32_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  return SongEvent{time, SongEventKind::Channel, status, d1, d2};
}

// ChannelEvents takes a Song, so the events are wrapped in an otherwise empty one. Ch(10, 0xB0, 7,
// 100) renders as "10:B0 07 64".
std::vector<std::string> Describe(const std::vector<SongEvent>& events) {
  Song song;
  song.Events = events;
  return ChannelEvents(song);
}

struct OrderCase {
  const char* name;
  std::vector<SongEvent> events;
  std::vector<std::string> expected;
};

class NoteOffOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NoteOffOrder, AtOneTick) {
  // Copied because OrderNoteOffs changes the vector it is given.
  std::vector<SongEvent> events = GetParam().events;
  OrderNoteOffs(events);
  EXPECT_EQ(Describe(events), GetParam().expected);
}

// In the last case, two notes on key 60 are open before tick 10, so both note-offs at tick 10 move
// ahead of that tick's note-on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteOffOrder,
    ::testing::Values(
        OrderCase{"off_ending_an_older_note_goes_first",
                  {Ch(0, 0x90, 60, 64), Ch(10, 0xB0, 7, 100), Ch(10, 0x90, 60, 64), Ch(10, 0x80, 60, 0)},
                  {"0:90 3C 40", "10:B0 07 64", "10:80 3C 00", "10:90 3C 40"}},
        OrderCase{"velocity_zero_is_a_note_off",
                  {Ch(0, 0x92, 60, 64), Ch(10, 0x92, 60, 64), Ch(10, 0x92, 60, 0)},
                  {"0:92 3C 40", "10:92 3C 00", "10:92 3C 40"}},
        OrderCase{"note_of_zero_length_keeps_its_order",
                  {Ch(10, 0x90, 60, 64), Ch(10, 0x80, 60, 0)},
                  {"10:90 3C 40", "10:80 3C 00"}},
        OrderCase{"other_key_keeps_order",
                  {Ch(0, 0x90, 61, 64), Ch(10, 0x90, 60, 64), Ch(10, 0x80, 61, 0)},
                  {"0:90 3D 40", "10:90 3C 40", "10:80 3D 00"}},
        OrderCase{"other_channel_keeps_order",
                  {Ch(0, 0x91, 60, 64), Ch(10, 0x90, 60, 64), Ch(10, 0x81, 60, 0)},
                  {"0:91 3C 40", "10:90 3C 40", "10:81 3C 00"}},
        OrderCase{"old_note_already_ended_in_the_tick",
                  // The first note-off ends the old note; the second ends the new one.
                  {Ch(0, 0x90, 60, 64), Ch(10, 0x80, 60, 0), Ch(10, 0x90, 60, 64), Ch(10, 0x80, 60, 0)},
                  {"0:90 3C 40", "10:80 3C 00", "10:90 3C 40", "10:80 3C 00"}},
        OrderCase{"two_old_notes_two_offs",
                  {Ch(0, 0x90, 60, 64), Ch(5, 0x90, 60, 64), Ch(10, 0x90, 60, 64), Ch(10, 0x80, 60, 0),
                   Ch(10, 0x80, 60, 0)},
                  {"0:90 3C 40", "5:90 3C 40", "10:80 3C 00", "10:80 3C 00", "10:90 3C 40"}}),
    CaseName());

}  // namespace
}  // namespace tw::test
