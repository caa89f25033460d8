#pragma once

#include <cstddef>
#include <cstdint>

// The numbers of the MIDI protocol and of standard MIDI files, named once for
// the file reader, the sequencer, the outputs and the tools.

namespace tw {

// A byte with this bit set is a status byte; below it, a data byte.
inline constexpr std::uint8_t kStatusBit = 0x80;
inline constexpr std::uint8_t kDataMask = 0x7F;

// Channel messages: the kind in the status byte's high nibble, the channel in
// its low nibble.
inline constexpr std::uint8_t kNoteOff = 0x80;
inline constexpr std::uint8_t kNoteOn = 0x90;
inline constexpr std::uint8_t kKeyPressure = 0xA0;
inline constexpr std::uint8_t kControlChange = 0xB0;
inline constexpr std::uint8_t kProgramChange = 0xC0;
inline constexpr std::uint8_t kChannelPressure = 0xD0;
inline constexpr std::uint8_t kPitchBend = 0xE0;
inline constexpr std::uint8_t kKindMask = 0xF0;
inline constexpr std::uint8_t kChannelMask = 0x0F;
// The one bit that tells a note-on from a note-off.
inline constexpr std::uint8_t kNoteOnBit = kNoteOn ^ kNoteOff;
inline constexpr int kChannelCount = 16;

// System messages. Every status from kSysEx on belongs to no channel.
inline constexpr std::uint8_t kSysEx = 0xF0;
inline constexpr std::uint8_t kTimeCodeQuarterFrame = 0xF1;
inline constexpr std::uint8_t kSongPositionPointer = 0xF2;
inline constexpr std::uint8_t kSongSelect = 0xF3;
// Ends a system exclusive message; in a file it also starts an escaped event.
inline constexpr std::uint8_t kEndOfSysEx = 0xF7;
// In a file, the start of a meta event.
inline constexpr std::uint8_t kMetaEvent = 0xFF;

// Meta event types of a file.
inline constexpr std::uint8_t kMetaText = 0x01;
inline constexpr std::uint8_t kMetaCopyright = 0x02;
inline constexpr std::uint8_t kMetaTrackName = 0x03;
inline constexpr std::uint8_t kMetaInstrument = 0x04;
inline constexpr std::uint8_t kMetaLyric = 0x05;
inline constexpr std::uint8_t kMetaMarker = 0x06;
inline constexpr std::uint8_t kMetaCuePoint = 0x07;
inline constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr std::uint8_t kMetaSetTempo = 0x51;

// Controller numbers.
inline constexpr std::uint8_t kCcBankMsb = 0;
inline constexpr std::uint8_t kCcDataEntryMsb = 6;
inline constexpr std::uint8_t kCcVolume = 7;
inline constexpr std::uint8_t kCcPan = 10;
inline constexpr std::uint8_t kCcBankLsb = 32;
inline constexpr std::uint8_t kCcDataEntryLsb = 38;
inline constexpr std::uint8_t kCcSustain = 64;
inline constexpr std::uint8_t kCcSostenuto = 66;
inline constexpr std::uint8_t kCcReverb = 91;
inline constexpr std::uint8_t kCcChorus = 93;
inline constexpr std::uint8_t kCcDataIncrement = 96;
inline constexpr std::uint8_t kCcDataDecrement = 97;
inline constexpr std::uint8_t kCcNrpnLsb = 98;
inline constexpr std::uint8_t kCcNrpnMsb = 99;
inline constexpr std::uint8_t kCcRpnLsb = 100;
inline constexpr std::uint8_t kCcRpnMsb = 101;
// Controllers from here on are the channel mode messages, which act at once.
inline constexpr std::uint8_t kCcFirstChannelMode = 120;
inline constexpr std::uint8_t kCcResetAllControllers = 121;
inline constexpr std::uint8_t kCcAllNotesOff = 123;
// The parameter number that selects no parameter (both halves).
inline constexpr std::uint8_t kNullParameter = 127;

// The universal real-time system exclusive message that sets the master
// volume: kSysEx, then these four bytes, the volume's 14 bits (LSB, MSB) and kEndOfSysEx.
inline constexpr std::uint8_t kUniversalRealTime = 0x7F;
inline constexpr std::uint8_t kAllDevices = 0x7F;
inline constexpr std::uint8_t kDeviceControl = 0x04;
inline constexpr std::uint8_t kMasterVolume = 0x01;

constexpr bool IsChannelStatus(std::uint8_t status) noexcept { return status >= kNoteOff && status < kSysEx; }
constexpr std::uint8_t KindOf(std::uint8_t status) noexcept { return status & kKindMask; }
constexpr std::uint8_t ChannelOf(std::uint8_t status) noexcept { return status & kChannelMask; }
// Program change and channel pressure carry one data byte, the other channel
// messages two. The two kinds differ only in bit 4, so one mask tells them.
constexpr bool HasOneDataByte(std::uint8_t status) noexcept { return (status & 0xE0) == kProgramChange; }
// A note-off or a note-on, which differ only in bit 4.
constexpr bool IsNoteStatus(std::uint8_t status) noexcept { return (status & 0xE0) == kNoteOff; }
constexpr std::size_t ChannelMessageSize(std::uint8_t status) noexcept {
  return HasOneDataByte(status) ? 2 : 3;
}

}  // namespace tw
