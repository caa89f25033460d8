#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "common/Twips.h"

class QWidget;

namespace tw {

// The pixels Qt shows a rectangle in twips at: its edges rounded to the
// nearest pixel, so that neighbouring controls meet.
QRect PixelRect(const TwipsRect& rect) noexcept;

// A control's place and size in twips, as its model keeps them (the design's
// values, read and written by the commands as single-precision twips), with
// the four properties that read them. Pixels appear only where Qt needs
// them: the control places its widget through PlaceInPixels, and takes a
// size Qt gives in pixels (a picture's natural size, a resize by Qt) through
// SetPixelSize. The image button and its parts and the window's drawn items
// inherit it beside their Qt widget.
//
// GUI thread only, as the widgets it places.
class TwipsGeometry {
 public:
  float Left() const noexcept { return rect_.Left; }
  float Top() const noexcept { return rect_.Top; }
  float Width() const noexcept { return rect_.Width; }
  float Height() const noexcept { return rect_.Height; }
  const TwipsRect& Rect() const noexcept { return rect_; }

 protected:
  TwipsGeometry() = default;
  explicit TwipsGeometry(const TwipsRect& rect) noexcept : rect_(rect) {}

  // Gives the widget the pixel geometry of the rectangle.
  void PlaceInPixels(QWidget& widget) const;
  // The pixel geometry the rectangle has now.
  QRect Pixels() const noexcept { return PixelRect(rect_); }
  // A size or a place Qt gave in pixels, kept in twips.
  void SetPixelSize(QSize size) noexcept;
  void SetPixelPlace(QPoint place) noexcept;

  TwipsRect rect_;
};

}  // namespace tw
