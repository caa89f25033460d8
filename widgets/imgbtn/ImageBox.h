#pragma once

#include <QWidget>

#include "widgets/imgbtn/Picture.h"
#include "widgets/imgbtn/TwipsGeometry.h"

namespace tw {

// A picture on a control's surface: the image button's visible picture
// (Image1) and its three hidden holders (ImageUp, ImageDown, ImageDisabled).
// Its place and size are twips; the pixel geometry follows from them.
// Stretched, it scales its picture to its own size; unstretched, it shows the
// picture at its natural size and takes that size whenever it is given a
// picture (0 x 0 for an empty one). Its enabled flag is a flag of its own: it
// changes neither how it draws nor which events Qt delivers, so that the
// button decides what a disabled picture looks like and ignores.
class ImageBox : public QWidget, public TwipsGeometry {
  Q_OBJECT

 public:
  explicit ImageBox(QWidget* parent = nullptr);

  const Picture& CurrentPicture() const noexcept { return picture_; }
  bool HasPicture() const noexcept { return !picture_.IsEmpty(); }
  void SetPicture(const Picture& picture);

  bool Stretch() const noexcept { return stretch_; }
  // Switching stretching off gives the box its picture's natural size.
  void SetStretch(bool stretch);

  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled) noexcept { enabled_ = enabled; }

  void Move(float left, float top);
  // A negative width or height is refused with the invalid-argument error and
  // leaves the size as it was.
  void SetWidth(float width);
  void SetHeight(float height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();

  Picture picture_;
  bool stretch_ = false;
  bool enabled_ = true;
};

}  // namespace tw
