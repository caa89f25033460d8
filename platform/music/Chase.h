#pragma once

#include <cstdint>
#include <vector>

#include "platform/midifile/Song.h"

namespace tw {

// The channels a song sends channel messages on, one bit each (bit 0 is MIDI
// channel 1).
std::uint16_t ChannelsUsed(const Song& song);

// The messages that bring a port to the state a song's channels are in at
// startTick, so that a song started in its middle sounds with its own
// instruments: first every channel the song uses goes back to the General
// MIDI defaults (a previous song's program, controllers and pitch-bend range
// must not carry over), then the SysEx messages sent before startTick, in
// order, then per channel bank and program, the last value of every other
// controller, the registered and non-registered parameters written, pitch
// bend and channel pressure. Notes are not chased. The events returned are
// channel messages, or SysEx/Escape events that refer to the song's payloads.
// Events at startTick itself are not included: they play as the song starts.
std::vector<SongEvent> BuildChase(const Song& song, std::int32_t startTick);

}  // namespace tw
