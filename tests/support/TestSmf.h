#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tw::test {

// Standard MIDI files written from a list of events, for tests and benchmarks
// that need a song of a known shape.

// One event of a test song: its tick and its bytes as a file holds them
// (a channel message, FF type data for a meta event, F0 data for SysEx).
struct TestEvent {
  std::int32_t Tick = 0;
  std::vector<std::uint8_t> Bytes;
};

inline TestEvent NoteOn(std::int32_t t, int ch, int key, int vel = 100) {
  return {
      t,
      {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(vel)}};
}
inline TestEvent NoteOff(std::int32_t t, int ch, int key) {
  return {t, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0}};
}
inline TestEvent Program(std::int32_t t, int ch, int program) {
  return {t, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(program)}};
}
inline TestEvent Control(std::int32_t t, int ch, int number, int value) {
  return {t,
          {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(number),
           static_cast<std::uint8_t>(value)}};
}
inline TestEvent Tempo(std::int32_t t, double bpm) {
  const auto us = static_cast<std::uint32_t>(std::lround(60000000.0 / bpm));
  return {t,
          {0xFF, 0x51, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
           static_cast<std::uint8_t>(us)}};
}

inline void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while ((v >>= 7) != 0) {
    tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  }
  while (n > 0) {
    out.push_back(tmp[--n]);
  }
}

// A format-0 standard MIDI file, 768 ticks to a quarter note, whose track ends
// at endTick (or at its last event).
inline std::vector<std::uint8_t> MakeSmf(std::vector<TestEvent> events, std::int32_t endTick = 0) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TestEvent& a, const TestEvent& b) { return a.Tick < b.Tick; });
  std::vector<std::uint8_t> track;
  std::int32_t now = 0;
  for (const TestEvent& e : events) {
    PutVarLen(track, static_cast<std::uint32_t>(e.Tick - now));
    now = e.Tick;
    if (e.Bytes[0] == 0xFF) {
      track.push_back(0xFF);
      track.push_back(e.Bytes[1]);
      PutVarLen(track, static_cast<std::uint32_t>(e.Bytes.size() - 2));
      track.insert(track.end(), e.Bytes.begin() + 2, e.Bytes.end());
    } else if (e.Bytes[0] == 0xF0) {
      track.push_back(0xF0);
      PutVarLen(track, static_cast<std::uint32_t>(e.Bytes.size() - 1));
      track.insert(track.end(), e.Bytes.begin() + 1, e.Bytes.end());
    } else {
      track.insert(track.end(), e.Bytes.begin(), e.Bytes.end());
    }
  }
  PutVarLen(track, static_cast<std::uint32_t>(std::max(0, endTick - now)));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd',      0,          0,   0,   6,   0,
                                    0,   0,   1,   768 >> 8, 768 & 0xFF, 'M', 'T', 'r', 'k'};
  const auto len = static_cast<std::uint32_t>(track.size());
  // Byte by byte: g++ 12 at -O3 misreads inserting a list at the end of this
  // vector as a copy past its bounds (-Warray-bounds, GCC bug 107852).
  for (int shift = 24; shift >= 0; shift -= 8) {
    file.push_back(static_cast<std::uint8_t>(len >> shift));
  }
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace tw::test
