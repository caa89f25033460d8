#include "app/window/DrawnItems.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/Error.h"
#include "widgets/imgbtn/MouseCodes.h"

namespace tw {

namespace {
// The largest widget coordinate Qt accepts, in pixels.
constexpr double kMaxPixels = 16777215.0;
}  // namespace

float CheckedTwips(float twips) {
  if (!std::isfinite(twips) || std::fabs(static_cast<double>(twips)) / kTwipsPerPixel > kMaxPixels) {
    RaiseOverflow();
  }
  return twips;
}

LineItem::LineItem(QWidget* parent, float x1, float y1, float x2, float y2, QColor color, int width)
    : QWidget(parent), x1_(x1), y1_(y1), x2_(x2), y2_(y2), color_(color), width_(std::max(width, 1)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  Place();
}

void LineItem::SetEnds(float x1, float y1, float x2, float y2) {
  x1_ = CheckedTwips(x1);
  y1_ = CheckedTwips(y1);
  x2_ = CheckedTwips(x2);
  y2_ = CheckedTwips(y2);
  Place();
  update();
}

// The widget covers the line's pixels and the pen's width around them.
void LineItem::Place() {
  const int px1 = TwipsToPixels(x1_);
  const int py1 = TwipsToPixels(y1_);
  const int px2 = TwipsToPixels(x2_);
  const int py2 = TwipsToPixels(y2_);
  const int before = (width_ - 1) / 2;
  setGeometry(std::min(px1, px2) - before, std::min(py1, py2) - before, std::abs(px2 - px1) + width_,
              std::abs(py2 - py1) + width_);
}

void LineItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPoint origin = pos();
  const int before = (width_ - 1) / 2;
  // A square pen of the line's width whose top-left pixel follows the line,
  // so that a line of width 1 covers exactly the pixels between its ends.
  const QPointF a(TwipsToPixels(x1_) - origin.x() - before + width_ / 2.0,
                  TwipsToPixels(y1_) - origin.y() - before + width_ / 2.0);
  const QPointF b(TwipsToPixels(x2_) - origin.x() - before + width_ / 2.0,
                  TwipsToPixels(y2_) - origin.y() - before + width_ / 2.0);
  p.setPen(QPen(color_, width_, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(a, b);
}

ShapeItem::ShapeItem(QWidget* parent, TwipsRect rect, QColor fill)
    : QWidget(parent), TwipsGeometry(rect), fill_(fill) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  PlaceInPixels(*this);
}

void ShapeItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fill_);
}

PictureItem::PictureItem(QWidget* parent, float left, float top, const QPixmap& picture) : QWidget(parent) {
  rect_.Left = left;
  rect_.Top = top;
  // Moves without a button held are reported too (with the mask 0).
  setMouseTracking(true);
  SetPicture(picture);
}

void PictureItem::SetLeft(float left) {
  rect_.Left = CheckedTwips(left);
  Place();
}

void PictureItem::SetTop(float top) {
  rect_.Top = CheckedTwips(top);
  Place();
}

void PictureItem::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  SetPixelSize(picture_.deviceIndependentSize().toSize());
  Place();
  update();
}

void PictureItem::Place() { PlaceInPixels(*this); }

void PictureItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void PictureItem::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), PixelsToTwips(at.x()),
                 PixelsToTwips(at.y()));
}

// Qt delivers the moves that follow a press to the pressed widget until the
// release, which gives the knobs their pointer capture.
void PictureItem::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), PixelsToTwips(at.x()),
                 PixelsToTwips(at.y()));
}

void PictureItem::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), PixelsToTwips(at.x()),
               PixelsToTwips(at.y()));
}

}  // namespace tw
