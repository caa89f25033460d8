// The song title reader and the file URL reader over arbitrary bytes: they
// must never crash or read out of bounds, a title is valid UTF-8 without
// blanks at its ends, and a path from a URL is absolute and holds no NUL.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/midifile/SongTitle.h"
#include "playlist/FileUrl.h"

using tw::fuzz::Check;

namespace {

bool ValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t more = c < 0x80           ? 0
                             : (c >> 5) == 0x6  ? 1
                             : (c >> 4) == 0xE  ? 2
                             : (c >> 3) == 0x1E ? 3
                                                : 9;
    if (more == 9 || text.size() - i - 1 < more) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto title = tw::SongTitle(std::span<const std::uint8_t>(data, size))) {
    Check(!title->empty() && ValidUtf8(*title));
    Check(title->front() != ' ' && title->back() != ' ');
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto path = tw::FileUrlPath(text)) {
    Check(!path->empty() && path->front() == '/');
    Check(path->find('\0') == std::string::npos);
    Check(path->size() <= size);
  }
  return 0;
}
