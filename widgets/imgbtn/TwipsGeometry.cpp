/*
 * Converts a control's twips rectangle to Qt pixel geometry through the rectangle's own pixel
 * accessors, and stores pixel sizes and places Qt reports back into it as twips.
 */
#include "widgets/imgbtn/TwipsGeometry.h"

#include <QWidget>

namespace tw {

QRect PixelRect(const TwipsRect& rect) noexcept {
  return QRect(rect.PixelLeft(), rect.PixelTop(), rect.PixelWidth(), rect.PixelHeight());
}

void TwipsGeometry::PlaceInPixels(QWidget& widget) const { widget.setGeometry(PixelRect(rect_)); }

// Only width and height change; the place stays as it was, and SetPixelPlace likewise leaves the
// size.
void TwipsGeometry::SetPixelSize(QSize size) noexcept {
  rect_.Width = PixelsToTwips(size.width());
  rect_.Height = PixelsToTwips(size.height());
}

void TwipsGeometry::SetPixelPlace(QPoint place) noexcept {
  rect_.Left = PixelsToTwips(place.x());
  rect_.Top = PixelsToTwips(place.y());
}

}  // namespace tw
