#include "tools/SongJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/TempoMap.h"

namespace tw {

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (b < 0x80) {
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) {
    return 0;
  }
  std::uint32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      return 0;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out += c;
    }
    i += n;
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
