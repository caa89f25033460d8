#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "widgets/imgbtn/TwipsGeometry.h"

namespace tw {

// The window's drawn items: lines, filled rectangles and pictures. Each keeps
// its geometry in twips, as single-precision values that the commands read and
// write (the sliders read a track's X1 and X2 and move a knob's Left), and
// shows itself as a small child widget placed in pixels. They are created
// before the window's other controls so that they lie under all of them.
//
// Everything here runs on the GUI thread.

// A line between two end points, in twips relative to the window.
class LineItem : public QWidget {
  Q_OBJECT

 public:
  LineItem(QWidget* parent, float x1, float y1, float x2, float y2, QColor color, int width);

  float X1() const noexcept { return x1_; }
  float Y1() const noexcept { return y1_; }
  float X2() const noexcept { return x2_; }
  float Y2() const noexcept { return y2_; }
  void SetEnds(float x1, float y1, float x2, float y2);

  QColor BorderColor() const noexcept { return color_; }
  int BorderWidth() const noexcept { return width_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();

  float x1_;
  float y1_;
  float x2_;
  float y2_;
  QColor color_;
  int width_;
};

// A filled rectangle without a border.
class ShapeItem : public QWidget, public TwipsGeometry {
  Q_OBJECT

 public:
  ShapeItem(QWidget* parent, TwipsRect rect, QColor fill);

  QColor FillColor() const noexcept { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// A picture shown at its natural size (15 twips to a pixel): it takes the
// picture's size whenever it is given one. Its mouse events carry the
// buttons and the shift state (the codes of MouseCodes.h) and the pointer's place inside the picture in
// twips. After a press every move goes to the pressed picture until the
// button is released, also when the pointer leaves it, which the knobs'
// drags rely on.
class PictureItem : public QWidget, public TwipsGeometry {
  Q_OBJECT

 public:
  PictureItem(QWidget* parent, float left, float top, const QPixmap& picture);

  // Raises the overflow error for a place that no window coordinate can hold
  // (and for a value that is not a number); the picture then stays where it was.
  void SetLeft(float left);
  void SetTop(float top);

  const QPixmap& Picture() const noexcept { return picture_; }
  void SetPicture(const QPixmap& picture);

 signals:
  // button: the button pressed or released (1 left, 2 right, 4 middle);
  // for MouseMove the mask of buttons held. shift: 1 Shift, 2 Ctrl, 4 Alt.
  void MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
  void MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
  void MouseUp(std::int16_t button, std::int16_t shift, float x, float y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Place();

  QPixmap picture_;
};

// A window coordinate in twips checked to fit a widget's pixel range.
float CheckedTwips(float twips);

}  // namespace tw
