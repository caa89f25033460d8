/*
 * Groups a song's pieces of words into lines by their NewLine and NewParagraph marks; LyricText
 * joins those lines into one text, with a newline between lines and a blank line before each later
 * paragraph.
 */
#include "common/Lyric.h"

namespace tw {

std::vector<LyricLine> LyricLines(const std::vector<LyricSyllable>& syllables) {
  std::vector<LyricLine> lines;
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    const LyricSyllable& s = syllables[i];
    if (lines.empty() || s.NewLine || s.NewParagraph) {
      // A paragraph mark on the first piece is dropped, so the text never opens with a blank line.
      lines.push_back(LyricLine{i, 0, s.NewParagraph && !lines.empty()});
    }
    ++lines.back().Count;
  }
  return lines;
}

std::string LyricText(const std::vector<LyricSyllable>& syllables) {
  std::string text;
  for (const LyricLine& line : LyricLines(syllables)) {
    if (!text.empty()) {
      text += line.NewParagraph ? "\n\n" : "\n";
    }
    for (std::size_t i = line.First; i < line.First + line.Count; ++i) {
      text += syllables[i].Text;
    }
    // The space a line's last piece ends with separates it from nothing.
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
  }
  return text;
}

}  // namespace tw
