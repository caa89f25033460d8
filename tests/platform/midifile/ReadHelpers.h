#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "SmfWriter.h"
#include "platform/midifile/SmfReader.h"

namespace tw::test {

// Names parameterised cases after their name field.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

// The song read from bytes; fails the test when the reader refuses them.
inline Song MustRead(const Bytes& bytes) {
  SongOrError result = ReadSong(bytes, "prova.mid");
  if (const Error* error = std::get_if<Error>(&result)) {
    ADD_FAILURE() << "refused: " << error->Description();
    return Song{};
  }
  return std::get<Song>(std::move(result));
}

// The channel events of a song as "time:status data1 data2", for readable failures.
inline std::vector<std::string> ChannelEvents(const Song& song) {
  std::vector<std::string> out;
  for (const SongEvent& e : song.Events) {
    if (e.Kind == SongEventKind::Channel) {
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "%d:%02X %02X %02X", e.Time, e.Status, e.Data1, e.Data2);
      out.emplace_back(buffer);
    }
  }
  return out;
}

// The tempo map as (time, bpm) pairs.
using Points = std::vector<std::pair<std::int32_t, double>>;
inline Points PointsOf(const Song& song) {
  Points out;
  for (const TempoPoint& p : song.TempoPoints) {
    out.emplace_back(p.Time, p.Bpm);
  }
  return out;
}

// The times of the note-on events.
inline std::vector<std::int32_t> NoteOnTimes(const Song& song) {
  std::vector<std::int32_t> out;
  for (const SongEvent& e : song.Events) {
    if (e.IsNoteOn()) {
      out.push_back(e.Time);
    }
  }
  return out;
}

}  // namespace tw::test
