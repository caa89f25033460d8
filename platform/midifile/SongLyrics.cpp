#include "platform/midifile/SongLyrics.h"

#include <string>
#include <string_view>

#include "common/MidiBytes.h"
#include "platform/midifile/SongText.h"

namespace tw {

namespace {

struct RawPiece {
  std::int32_t Time = 0;
  std::string_view Bytes;
};

bool IsKaraoke(const Song& song) {
  for (const SongEvent& e : song.Events) {
    if (e.Kind == SongEventKind::Text && song.MetaTypeOf(e) == kMetaText) {
      const std::string_view text = song.TextOf(e);
      if (text.size() >= 2 && text[0] == '@' && (text[1] == 'K' || text[1] == 'k')) {
        return true;
      }
    }
  }
  return false;
}

std::vector<RawPiece> RawPieces(const Song& song, bool karaoke) {
  const std::uint8_t wanted = karaoke ? kMetaText : kMetaLyric;
  std::vector<RawPiece> pieces;
  for (const SongEvent& e : song.Events) {
    if (e.Kind != SongEventKind::Text || song.MetaTypeOf(e) != wanted) {
      continue;
    }
    const std::string_view text = song.TextOf(e);
    if (karaoke && !text.empty() && text[0] == '@') {
      continue;
    }
    pieces.push_back(RawPiece{e.Time, text});
  }
  return pieces;
}

// Control characters other than the breaks (NULs that pad fixed-size fields,
// tabs) would show as boxes: a tab becomes a space, the rest go.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += ' ';
    } else if (c >= 0x20 && c != 0x7F) {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::vector<LyricSyllable> SongLyrics(const Song& song) {
  const std::vector<RawPiece> pieces = RawPieces(song, IsKaraoke(song));
  const TextDecoder decoder = SongTextDecoder(song);

  std::vector<LyricSyllable> syllables;
  bool pendingLine = false;
  bool pendingParagraph = false;
  for (const RawPiece& p : pieces) {
    std::string_view text = p.Bytes;
    bool line = pendingLine;
    bool paragraph = pendingParagraph;
    pendingLine = pendingParagraph = false;
    // Leading marks: any run of them, as some files write "\r/".
    while (!text.empty()) {
      const char c = text.front();
      if (c == '\\' || c == '\n') {
        paragraph = true;
      } else if (c == '/' || c == '\r') {
        line = true;
      } else {
        break;
      }
      text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '\0')) {
      if (text.back() == '\n') {
        pendingParagraph = true;
      } else if (text.back() == '\r') {
        pendingLine = true;
      }
      text.remove_suffix(1);
    }
    std::string decoded = Printable(decoder.Decode(text));
    if (decoded.empty()) {
      pendingLine = pendingLine || line;
      pendingParagraph = pendingParagraph || paragraph;
      continue;
    }
    syllables.push_back(LyricSyllable{p.Time, std::move(decoded), line || paragraph, paragraph});
  }
  if (!syllables.empty()) {
    // The first piece starts the first line whatever marks it had: a leading
    // "\" on the first words is no paragraph break.
    syllables.front().NewLine = true;
    syllables.front().NewParagraph = false;
  }
  return syllables;
}

}  // namespace tw
