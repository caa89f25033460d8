#pragma once

#include <string>
#include <string_view>

#include "platform/midifile/Song.h"

namespace tw {

// A JSON string literal for text bytes, read as the player shows them
// (DecodeText: UTF-8, else a detected encoding, else Windows-1252): quotes,
// backslashes and control characters escaped.
std::string JsonString(std::string_view text);

// A JSON number for a double: the shortest text that reads back the same,
// with ".0" on whole numbers so that it stays a real.
std::string JsonReal(double value);

// One line of tunewheel-info for a song read from file: format, tracks,
// division, events, first_bpm, tempo_changes, length_ticks, duration_s (by
// the tempo map) and warnings.
std::string SongInfoJson(std::string_view file, const Song& song);

// The line for a file that could not be read.
std::string SongErrorJson(std::string_view file, std::string_view error);

}  // namespace tw
