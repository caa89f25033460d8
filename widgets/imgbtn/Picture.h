#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>
#include <string_view>

namespace tw {

// A picture as the image button holds it: an image, or nothing (an empty
// picture, whose "handle" is zero). It remembers the text it was read from, so
// that a picture taken from a resource is stored again by its path.
class Picture {
 public:
  Picture() = default;
  explicit Picture(QPixmap pixmap, std::string source = {});

  bool IsEmpty() const noexcept { return pixmap_.isNull(); }
  const QPixmap& Pixmap() const noexcept { return pixmap_; }
  // The resource path or file path it was loaded from; empty when it was made in code.
  const std::string& Source() const noexcept { return source_; }
  // The size it takes when shown unstretched, in twips (15 to a pixel);
  // an empty picture's is 0 x 0.
  float NaturalWidth() const noexcept;
  float NaturalHeight() const noexcept;

  // The same image: both empty, or the same pixmap data.
  bool SameAs(const Picture& other) const noexcept;

 private:
  QPixmap pixmap_;
  std::string source_;
};

// Stored text of a picture:
// - ""                      the empty picture;
// - "png:" + base64         an embedded PNG image ("png:iVBORw0KGgo...");
// - anything else           a path that Qt reads, above all a resource path
//                           (":/images/play_up.png") or an absolute file path.
// PictureText gives the source path when the picture has one, otherwise the
// embedded PNG.
std::string PictureText(const Picture& picture);
// Raises the invalid-argument error, naming the text, when the text names no
// readable image.
Picture PictureFromText(std::string_view text);

// The built-in picture that a new button shows: a small icon of our own,
// 32 x 32 pixels (480 x 480 twips), and the icon with its 16 x 16 variant.
Picture BuiltInPicture();
QIcon BuiltInIcon();

}  // namespace tw
