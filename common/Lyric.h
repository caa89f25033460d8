#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A song's words as the file reader finds them, the engine hands them on and
// the window shows them: one piece of text (a syllable, a word, a phrase) at
// the moment it is sung.

namespace tw {

struct LyricSyllable {
  std::int32_t Time = 0;      // music time
  std::string Text;           // UTF-8, without the marks that broke the lines
  bool NewLine = false;       // the piece starts a line
  bool NewParagraph = false;  // the piece starts a paragraph (and so a line)
};

// One line of the words: the pieces [First, First + Count).
struct LyricLine {
  std::size_t First = 0;
  std::size_t Count = 0;
  bool NewParagraph = false;
};

// The pieces grouped into lines; the first piece always starts one.
std::vector<LyricLine> LyricLines(const std::vector<LyricSyllable>& syllables);

// The whole text: one line of text a line (without the spaces it ends
// with), a blank line before each paragraph but the first. Empty for a song
// without words.
std::string LyricText(const std::vector<LyricSyllable>& syllables);

}  // namespace tw
