/*
 * A picture box keeps its place and size as twips in rect_. After each change it pushes the
 * matching pixel geometry to the widget through Place. It paints its picture scaled to its own
 * rectangle when stretched, and at the picture's own size otherwise.
 */
#include "widgets/imgbtn/ImageBox.h"

#include <QPainter>

#include "common/Error.h"

namespace tw {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) { Place(); }

void ImageBox::SetPicture(const Picture& picture) {
  picture_ = picture;
  // A stretched box keeps its size when given a new picture; only an unstretched one takes the
  // picture's natural size.
  if (!stretch_) {
    rect_.Width = picture_.NaturalWidth();
    rect_.Height = picture_.NaturalHeight();
    Place();
  }
  update();
}

void ImageBox::SetStretch(bool stretch) {
  stretch_ = stretch;
  if (!stretch_ && HasPicture()) {
    rect_.Width = picture_.NaturalWidth();
    rect_.Height = picture_.NaturalHeight();
    Place();
  }
  update();
}

void ImageBox::Move(float left, float top) {
  rect_.Left = left;
  rect_.Top = top;
  Place();
}

void ImageBox::SetWidth(float width) {
  // Written as a negated comparison so that NaN is refused along with negative widths.
  if (!(width >= 0)) {
    RaiseInvalidArgument();
  }
  rect_.Width = width;
  Place();
}

void ImageBox::SetHeight(float height) {
  if (!(height >= 0)) {
    RaiseInvalidArgument();
  }
  rect_.Height = height;
  Place();
}

// Every change to rect_ goes through here so that the widget's pixel geometry follows the twips.
void ImageBox::Place() { PlaceInPixels(*this); }

void ImageBox::paintEvent(QPaintEvent*) {
  if (picture_.IsEmpty()) {
    return;
  }
  QPainter painter(this);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(rect(), picture_.Pixmap());
  } else {
    // Unstretched, the pixmap is drawn at its own size from the box's top-left corner.
    painter.drawPixmap(QPoint(0, 0), picture_.Pixmap());
  }
}

}  // namespace tw
