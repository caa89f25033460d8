/*
 * Holds, stores and draws the image button's pictures. A Picture wraps a QPixmap and may remember
 * the text it came from. PictureText and PictureFromText convert between a Picture and its stored
 * text: the empty text, an embedded base64 PNG behind a prefix, or a path. A picture that keeps
 * its source path is written back as that path, while one made in code is embedded. The built-in
 * art is drawn with QPainter at 16-pixel steps, giving a shared 32-pixel picture and a two-size
 * icon.
 */
#include "widgets/imgbtn/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "common/Error.h"
#include "common/Twips.h"

namespace tw {

namespace {

// Text starting with this prefix is always read as embedded PNG data, never as a path.
constexpr std::string_view kPngPrefix = "png:";

[[noreturn]] void RaiseBadPicture(std::string_view text) {
  // Long embedded pictures are cut in the message: the start says enough.
  std::string shown(text.substr(0, 60));
  if (text.size() > shown.size()) {
    shown += "...";
  }
  // Every unreadable picture raises kErrInvalidArgument with the first 60 characters.
  throw Error(kErrInvalidArgument, "Immagine non valida: \"" + shown + "\".");
}

// The built-in art: a rounded grey key with a dark rim and a blue "play"
// arrow, drawn without smoothing in colours of the classic 16-colour palette.
QPixmap DrawBuiltIn(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  // The transparent fill keeps the area outside the rounded key see-through.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // All geometry is in sixteenths of the side: unit is 2 at 32 pixels, so the key is the 26 x 26
  // square at (2, 2) with corner radius 6.
  const int unit = size / 16;
  painter.setPen(QPen(QColor(0x00, 0x00, 0x00), unit));
  painter.setBrush(QColor(0xC0, 0xC0, 0xC0));
  painter.drawRoundedRect(QRect(unit, unit, size - 3 * unit, size - 3 * unit), 3 * unit, 3 * unit);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x80, 0x80, 0x80));
  painter.drawRect(QRect(3 * unit, size - 4 * unit, size - 6 * unit, unit));
  painter.setBrush(QColor(0x00, 0x00, 0xFF));
  const QPolygon arrow(
      {QPoint(6 * unit, 4 * unit), QPoint(6 * unit, 11 * unit), QPoint(11 * unit, 7 * unit + unit / 2)});
  painter.drawPolygon(arrow);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

Picture::Picture(QPixmap pixmap, std::string source)
    : pixmap_(std::move(pixmap)), source_(std::move(source)) {}

float Picture::NaturalWidth() const noexcept {
  // deviceIndependentSize divides by the pixmap's device pixel ratio, so a high-DPI image counts
  // by its logical pixels: 32 gives 480 twips.
  return IsEmpty() ? 0.0f : PixelsToTwips(pixmap_.deviceIndependentSize().width());
}

float Picture::NaturalHeight() const noexcept {
  return IsEmpty() ? 0.0f : PixelsToTwips(pixmap_.deviceIndependentSize().height());
}

bool Picture::SameAs(const Picture& other) const noexcept {
  if (IsEmpty() || other.IsEmpty()) {
    return IsEmpty() && other.IsEmpty();
  }
  // Copies of one pixmap share a cache key, so this skips the pixel comparison.
  if (pixmap_.cacheKey() == other.pixmap_.cacheKey()) {
    return true;
  }
  // One pixel format for both: a PNG read back may come in another format
  // than the image it was written from.
  return pixmap_.toImage().convertToFormat(QImage::Format_ARGB32) ==
         other.pixmap_.toImage().convertToFormat(QImage::Format_ARGB32);
}

std::string PictureText(const Picture& picture) {
  if (picture.IsEmpty()) {
    return {};
  }
  // A known source wins, so a resource picture is stored again by its path, not re-encoded.
  if (!picture.Source().empty()) {
    return picture.Source();
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.Pixmap().save(&buffer, "PNG");
  // The base64 PNG goes behind the prefix, the form PictureFromText reads first.
  return std::string(kPngPrefix) + png.toBase64().toStdString();
}

Picture PictureFromText(std::string_view text) {
  if (text.empty()) {
    return Picture();
  }
  QPixmap pixmap;
  if (text.substr(0, kPngPrefix.size()) == kPngPrefix) {
    const std::string_view data = text.substr(kPngPrefix.size());
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !pixmap.loadFromData(*decoded, "PNG")) {
      RaiseBadPicture(text);
    }
    // An embedded picture keeps no source, so writing it again re-encodes the image.
    return Picture(pixmap);
  }
  // Any other text is handed to Qt as a file or resource path and is kept as the source.
  if (!pixmap.load(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))) {
    RaiseBadPicture(text);
  }
  return Picture(pixmap, std::string(text));
}

Picture BuiltInPicture() {
  // Drawn once and shared, so every built-in Picture has the same cache key and SameAs matches
  // them without comparing pixels.
  static const QPixmap pixmap = DrawBuiltIn(32);
  return Picture(pixmap);
}

QIcon BuiltInIcon() {
  QIcon icon;
  // The icon draws both sizes afresh on each call.
  icon.addPixmap(DrawBuiltIn(32));
  icon.addPixmap(DrawBuiltIn(16));
  return icon;
}

}  // namespace tw
