#include "common/CharsetHandles.h"

#include <uchardet.h>

#include <cerrno>

namespace tw {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// A character of any charset iconv reads is at most 4 bytes of UTF-8 for
// each byte read; the loop below grows the output anyway.
constexpr std::size_t kOutputPerByte = 4;
constexpr std::size_t kOutputSlack = 16;
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

}  // namespace

void DetectorDeleter::operator()(uchardet* detector) const noexcept { uchardet_delete(detector); }

std::string GuessCharset(std::string_view bytes) {
  const CharsetDetector detector(uchardet_new());
  if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) {
    return {};
  }
  uchardet_data_end(detector.get());
  const char* charset = uchardet_get_charset(detector.get());
  return charset == nullptr ? std::string() : std::string(charset);
}

Utf8Converter::Utf8Converter(const std::string& charset) noexcept
    : handle_(iconv_open("UTF-8", charset.c_str())) {}

Utf8Converter::~Utf8Converter() {
  if (Valid()) {
    iconv_close(handle_);
  }
}

std::optional<std::string> Utf8Converter::Strict(std::string_view bytes) { return Convert(bytes, true); }

std::string Utf8Converter::Lenient(std::string_view bytes) {
  return Convert(bytes, false).value_or(std::string());
}

std::optional<std::string> Utf8Converter::Convert(std::string_view bytes, bool strict) {
  if (!Valid()) {
    return std::nullopt;
  }
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  // iconv takes its input as char** though it never writes there.
  std::string in(bytes);
  char* inPlace = in.data();
  std::size_t inLeft = in.size();
  std::string out(in.size() * kOutputPerByte + kOutputSlack, '\0');
  std::size_t written = 0;
  while (inLeft > 0) {
    char* outPlace = out.data() + written;
    std::size_t outLeft = out.size() - written;
    const std::size_t done = iconv(handle_, &inPlace, &inLeft, &outPlace, &outLeft);
    const int reason = errno;
    written = out.size() - outLeft;
    if (done != kFailed) {
      break;
    }
    if (reason == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (strict) {
      return std::nullopt;
    }
    // EILSEQ or EINVAL: one byte that starts no character; the rest is read
    // afresh from the charset's initial state.
    out.replace(written, kReplacement.size(), kReplacement);
    written += kReplacement.size();
    ++inPlace;
    --inLeft;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    if (out.size() - written < kOutputSlack) {
      out.resize(out.size() * 2);
    }
  }
  // A charset with shift states (ISO-2022) may owe a sequence back to its
  // initial state.
  char* outPlace = out.data() + written;
  std::size_t outLeft = out.size() - written;
  if (iconv(handle_, nullptr, nullptr, &outPlace, &outLeft) != kFailed) {
    written = out.size() - outLeft;
  }
  out.resize(written);
  return out;
}

}  // namespace tw
