#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

namespace tw::test {

// iconv's writing of UTF-8 text in another encoding, so that the samples of
// other encodings stay readable in the tests' sources.
inline std::string Encoded(const char* charset, std::string_view utf8) {
  iconv_t convert = iconv_open(charset, "UTF-8");
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1)) << charset;
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    return {};
  }
  std::string in(utf8);
  std::string out(in.size() * 4 + 8, '\0');
  char* inPlace = in.data();
  std::size_t inLeft = in.size();
  char* outPlace = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(iconv(convert, &inPlace, &inLeft, &outPlace, &outLeft), static_cast<std::size_t>(-1)) << charset;
  iconv_close(convert);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace tw::test
