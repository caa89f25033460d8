#include "platform/midifile/SongTitle.h"

#include "common/Error.h"
#include "common/MidiBytes.h"
#include "platform/files/FileIo.h"
#include "platform/midifile/RmiReader.h"

namespace tw {

namespace {

constexpr std::size_t kChunkHeader = 8;

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  // The tag's characters as the bytes they are, so that any tag compares
  // byte for byte, whatever the signedness of char.
  const auto byte = [tag](std::size_t i) { return static_cast<std::uint8_t>(tag[i]); };
  return at + 4 <= b.size() && b[at] == byte(0) && b[at + 1] == byte(1) && b[at + 2] == byte(2) &&
         b[at + 3] == byte(3);
}

// A variable-length number of at most four bytes; nothing past the end.
std::optional<std::uint32_t> VarLen(std::span<const std::uint8_t> b, std::size_t& pos) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= b.size()) {
      return std::nullopt;
    }
    const std::uint8_t byte = b[pos++];
    value = (value << 7) | (byte & kDataMask);
    if ((byte & kStatusBit) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

// The first track chunk's bytes, cut at the end of the file.
std::optional<std::span<const std::uint8_t>> FirstTrack(std::span<const std::uint8_t> smf) {
  if (!Tag(smf, 0, "MThd") || smf.size() < kChunkHeader) {
    return std::nullopt;
  }
  std::size_t pos = 0;
  while (pos + kChunkHeader <= smf.size()) {
    const std::uint64_t length = Be32(smf, pos + 4);
    const std::size_t body = pos + kChunkHeader;
    if (Tag(smf, pos, "MTrk")) {
      const std::size_t end =
          length > smf.size() - body ? smf.size() : body + static_cast<std::size_t>(length);
      return smf.subspan(body, end - body);
    }
    if (length > smf.size() - body) {
      return std::nullopt;
    }
    pos = body + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

bool ValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    if (c < 0x80) {
      more = 0;
    } else if ((c >> 5) == 0x6) {
      more = 1;
    } else if ((c >> 4) == 0xE) {
      more = 2;
    } else if ((c >> 3) == 0x1E) {
      more = 3;
    } else {
      return false;
    }
    if (text.size() - i - 1 < more) {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += more + 1;
  }
  return true;
}

std::string Utf8FromLatin1(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> Cleaned(std::span<const std::uint8_t> raw) {
  std::string text(raw.begin(), raw.end());
  const auto first = text.find_first_not_of(std::string(" \t\r\n\0", 5));
  if (first == std::string::npos) {
    return std::nullopt;
  }
  text = text.substr(first, text.find_last_not_of(std::string(" \t\r\n\0", 5)) - first + 1);
  return ValidUtf8(text) ? text : Utf8FromLatin1(text);
}

}  // namespace

std::optional<std::string> SongTitle(std::span<const std::uint8_t> bytes) {
  std::span<const std::uint8_t> smf = bytes;
  if (IsRmi(bytes)) {
    const auto data = FindRmiData(bytes);
    if (!data) {
      return std::nullopt;
    }
    smf = *data;
  }
  const auto track = FirstTrack(smf);
  if (!track) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> t = *track;
  std::size_t pos = 0;
  std::uint8_t running = 0;
  while (pos < t.size()) {
    if (!VarLen(t, pos) || pos >= t.size()) {
      return std::nullopt;
    }
    std::uint8_t status = t[pos];
    if (status < kStatusBit) {
      if (running == 0) {
        return std::nullopt;  // data without a status: damage before any name
      }
      status = running;
    } else {
      ++pos;
    }
    if (status == kMetaEvent) {
      if (pos >= t.size()) {
        return std::nullopt;
      }
      const std::uint8_t type = t[pos++];
      const auto length = VarLen(t, pos);
      if (!length || *length > t.size() - pos) {
        return std::nullopt;
      }
      if (type == kMetaTrackName) {
        return Cleaned(t.subspan(pos, *length));
      }
      if (type == kMetaEndOfTrack) {
        return std::nullopt;  // end of track
      }
      pos += *length;
    } else if (status == kSysEx || status == kEndOfSysEx) {
      const auto length = VarLen(t, pos);
      if (!length || *length > t.size() - pos) {
        return std::nullopt;
      }
      pos += *length;
      running = 0;
    } else if (status >= kSysEx) {
      return std::nullopt;  // no other system message belongs in a file
    } else {
      running = status;
      pos += HasOneDataByte(status) ? 1 : 2;
    }
  }
  return std::nullopt;
}

std::optional<std::string> SongTitleOfFile(const std::string& path) {
  // The file layer bounds the size as the player's own reading does.
  std::string bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const Error&) {
    return std::nullopt;
  }
  return SongTitle(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tw
