/*
 * Turns a QFont into its stored text and reads such a text back. FontText writes the family, then
 * the size, then Qt's numeric weight, then each style that is on. The size is in points, or in
 * pixels with a "px" suffix when the font has no point size. FontFromText splits the text at every
 * ';' and trims each part. It checks the size, the weight and each style word, and raises the
 * invalid-argument error at the first part it refuses.
 */
#include "widgets/imgbtn/FontText.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/Error.h"
#include "widgets/imgbtn/TrimBlanks.h"

namespace tw {

namespace {

// The message quotes the whole input text, not just the part that failed.
[[noreturn]] void RaiseBadFont(std::string_view text) {
  throw Error(kErrInvalidArgument, "Carattere non valido: \"" + std::string(text) + "\".");
}

std::string NumberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string FontText(const QFont& font) {
  std::string text = font.family().toStdString() + ";";
  // A font given in pixels keeps its pixels, so that it reads back the same.
  if (font.pointSizeF() > 0) {
    text += NumberText(font.pointSizeF());
  } else {
    text += std::to_string(font.pixelSize()) + "px";
  }
  text += ";" + std::to_string(static_cast<int>(font.weight()));
  if (font.italic()) {
    text += ";italic";
  }
  if (font.underline()) {
    text += ";underline";
  }
  if (font.strikeOut()) {
    text += ";strikeout";
  }
  return text;
}

QFont FontFromText(std::string_view text) {
  std::vector<std::string_view> parts;
  // Each ';' starts a new part. "Arial;12;400;" therefore ends in an empty fourth part, and the
  // style loop refuses it.
  for (std::string_view rest = text;;) {
    const std::size_t semicolon = rest.find(';');
    parts.push_back(TrimBlanks(rest.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(semicolon + 1);
  }
  // The family, the size and the weight are required. An empty family is refused.
  if (parts.size() < 3 || parts[0].empty()) {
    RaiseBadFont(text);
  }
  QFont font(QString::fromUtf8(parts[0].data(), static_cast<qsizetype>(parts[0].size())));

  std::string_view size = parts[1];
  // Requiring more than two characters keeps a bare "px" out of this branch. It then fails as a
  // point size, because from_chars reads no number from it.
  const bool pixels = size.size() > 2 && size.substr(size.size() - 2) == "px";
  if (pixels) {
    size.remove_suffix(2);
    int pixelSize = 0;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), pixelSize);
    if (ec != std::errc() || end != size.data() + size.size() || pixelSize <= 0 || pixelSize > 10000) {
      RaiseBadFont(text);
    }
    font.setPixelSize(pixelSize);
  } else {
    double pointSize = 0;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), pointSize);
    if (size.empty() || ec != std::errc() || end != size.data() + size.size() || !std::isfinite(pointSize) ||
        pointSize <= 0 || pointSize > 10000) {
      RaiseBadFont(text);
    }
    font.setPointSizeF(pointSize);
  }

  int weight = 0;
  const std::string_view weightText = parts[2];
  const auto [end, ec] = std::from_chars(weightText.data(), weightText.data() + weightText.size(), weight);
  if (weightText.empty() || ec != std::errc() || end != weightText.data() + weightText.size() || weight < 1 ||
      weight > 1000) {
    RaiseBadFont(text);
  }
  font.setWeight(static_cast<QFont::Weight>(weight));

  // A repeated style word just sets its flag again. Any other word, including an empty part, is
  // refused.
  for (std::size_t i = 3; i < parts.size(); ++i) {
    if (parts[i] == "italic") {
      font.setItalic(true);
    } else if (parts[i] == "underline") {
      font.setUnderline(true);
    } else if (parts[i] == "strikeout") {
      font.setStrikeOut(true);
    } else {
      RaiseBadFont(text);
    }
  }
  return font;
}

}  // namespace tw
