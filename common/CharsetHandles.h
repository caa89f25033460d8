#pragma once

#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct uchardet;

namespace tw {

// The owners of the two C handles text decoding uses: the charset detector
// and an iconv conversion to UTF-8. Each is made per use and lives on one
// thread; neither is shared.

struct DetectorDeleter {
  void operator()(uchardet* detector) const noexcept;
};
using CharsetDetector = std::unique_ptr<uchardet, DetectorDeleter>;

// The detector's guess for the bytes, as iconv names it ("SHIFT_JIS",
// "GB18030", "WINDOWS-1251"); empty when it has none or cannot be made.
std::string GuessCharset(std::string_view bytes);

class Utf8Converter {
 public:
  // A conversion from `charset`; Valid() is false when iconv knows no such
  // name.
  explicit Utf8Converter(const std::string& charset) noexcept;
  ~Utf8Converter();
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  bool Valid() const noexcept { return handle_ != kNoHandle; }

  // The bytes as UTF-8, or nothing when a byte sequence is not a character
  // of the charset or the bytes end inside one.
  std::optional<std::string> Strict(std::string_view bytes);
  // The bytes as UTF-8, each byte that starts no character of the charset
  // shown as U+FFFD.
  std::string Lenient(std::string_view bytes);

 private:
  static inline const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  std::optional<std::string> Convert(std::string_view bytes, bool strict);

  iconv_t handle_ = kNoHandle;
};

}  // namespace tw
