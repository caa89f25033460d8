/*
 * Turns a loaded song, or the reason it failed to load, into a one-line JSON object whose text is
 * built by hand. Text goes through JsonString, which escapes the decoded bytes, and doubles
 * through JsonReal; integer fields go through std::to_string.
 */
#include "tools/SongJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/TempoMap.h"
#include "common/TextDecoder.h"

namespace tw {

std::string JsonString(std::string_view text) {
  const std::string decoded = DecodeText(text);
  std::string out = "\"";
  for (const char c : decoded) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string JsonReal(double value) {
  if (!std::isfinite(value)) {
    return "null";  // JSON has no infinities
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // to_chars picks the shortest text that reads back the same, so 2.0 comes out as "2" and gets
  // ".0" here, while 1e20 comes out as "1e+20" and is left as it is.
  if (text.find_first_of(".eE") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string SongInfoJson(std::string_view file, const Song& song) {
  const TempoMap tempo(song.TempoPoints);
  std::string out = "{\"file\": " + JsonString(file);
  out += ", \"format\": " + std::to_string(song.Format);
  out += ", \"tracks\": " + std::to_string(song.Tracks);
  out += ", \"division\": " + std::to_string(song.Division);
  out += ", \"events\": " + std::to_string(song.Events.size());
  out += ", \"first_bpm\": " + JsonReal(tempo.BpmAt(0));
  // One less than the number of points in the map, so a map with a single point reports 0 changes.
  out += ", \"tempo_changes\": " + std::to_string(tempo.Points().size() - 1);
  out += ", \"length_ticks\": " + std::to_string(song.Length);
  out += ", \"duration_s\": " + JsonReal(tempo.TicksToSeconds(song.Length));
  out += ", \"warnings\": " + std::to_string(song.Warnings);
  out += "}";
  return out;
}

std::string SongErrorJson(std::string_view file, std::string_view error) {
  return "{\"file\": " + JsonString(file) + ", \"error\": " + JsonString(error) + "}";
}

}  // namespace tw
