#include "app/window/ShownName.h"

#include <string>

#include "common/TextDecoder.h"

namespace tw {

namespace {

constexpr char16_t kControlPictures = 0x2400;  // U+2400..U+241F picture U+0000..U+001F
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;

}  // namespace

QString ShownName(std::string_view bytes) {
  const std::string decoded = DecodeFileName(bytes);
  QString text = QString::fromUtf8(decoded.data(), static_cast<qsizetype>(decoded.size()));
  for (QChar& c : text) {
    // A line end in a row would show as two rows: "new\nline.mid" shows as
    // "new␊line.mid".
    if (c.unicode() < kFirstPrintable) {
      c = QChar(static_cast<char16_t>(kControlPictures + c.unicode()));
    } else if (c.unicode() == kDelete) {
      c = QChar(kDeletePicture);
    }
  }
  return text;
}

}  // namespace tw
