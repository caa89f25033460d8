// The song title reader and the file URL reader over arbitrary bytes: they
// must never crash or read out of bounds, a title is valid UTF-8 without
// blanks at its ends, and a path from a URL is absolute and holds no NUL.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/TextDecoder.h"
#include "fuzz/FuzzCheck.h"
#include "platform/midifile/SongTitle.h"
#include "playlist/FileUrl.h"

using tw::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto title = tw::SongTitle(std::span<const std::uint8_t>(data, size))) {
    Check(!title->empty() && tw::IsStrictUtf8(*title));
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
