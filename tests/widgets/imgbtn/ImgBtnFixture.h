#pragma once

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "widgets/imgbtn/CaptionLabel.h"
#include "widgets/imgbtn/ImageBox.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw::test {

// A picture of one colour; its size in pixels gives its natural size (x 15 twips).
inline Picture Solid(int width, int height, QColor color) {
  QPixmap pixmap(width, height);
  pixmap.fill(color);
  return Picture(pixmap);
}

// One of the player window's buttons on a shown window: 735 x 735 twips at
// 180, 120, caption "Play" and pictures told apart by colour. Mouse input goes
// through the window, as the platform delivers it, so Qt picks the part under
// the pointer and keeps sending to it while a button is held.
class ImgBtnFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(120, 100);
    button_ = new ImgBtn(window_.get());
    button_->Move(180, 120, 735, 735);
    button_->SetCaption("Play");
    button_->SetPictureUp(up_);
    button_->SetPictureDown(down_);
    button_->SetPictureDisabled(disabled_);
    QObject::connect(button_, &ImgBtn::MouseDown, [this](std::int16_t b, std::int16_t s, float x, float y) {
      events_.push_back("MouseDown " + Params(b, s, x, y));
    });
    QObject::connect(button_, &ImgBtn::MouseUp, [this](std::int16_t b, std::int16_t s, float x, float y) {
      events_.push_back("MouseUp " + Params(b, s, x, y));
    });
    QObject::connect(button_, &ImgBtn::Click,
                     [this] { events_.push_back("Click Value=" + std::to_string(button_->Value())); });
    QObject::connect(button_, &ImgBtn::PropertyChanged,
                     [this](const std::string& key) { changes_.push_back(key); });
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  void TearDown() override {
    // Leave no button held for the next test.
    QTest::mouseRelease(window_->windowHandle(), Qt::LeftButton, {}, QPoint(110, 90));
  }

  static std::string Params(std::int16_t b, std::int16_t s, float x, float y) {
    return std::to_string(b) + "," + std::to_string(s) + "," + std::to_string(static_cast<int>(x)) + "," +
           std::to_string(static_cast<int>(y));
  }

  // The parts by role.
  QWidget* Picture1() { return button_->findChild<QWidget*>("Image1"); }
  QWidget* Caption1() { return button_->findChild<QWidget*>("Label1"); }
  QWidget* Surface() { return button_; }

  // A point given in pixels of the button's own frame, in the window's frame.
  QPoint InWindow(QPoint inButton) const { return button_->mapTo(window_.get(), inButton); }
  // A point inside the part, in the window's frame.
  QPoint On(QWidget* part, QPoint inPart) const { return part->mapTo(window_.get(), inPart); }
  // A point of the surface that neither the caption nor the picture covers.
  QPoint OnSurface() const { return InWindow(QPoint(1, 1)); }

  void Press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(window_->windowHandle(), b, m, at);
  }
  void MoveTo(QPoint at) { QTest::mouseMove(window_->windowHandle(), at); }
  void Release(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mouseRelease(window_->windowHandle(), b, m, at);
  }

  bool Shows(const Picture& picture) const { return button_->Image1().CurrentPicture().SameAs(picture); }
  // At rest the picture stands where the layout placed it; held, it moves
  // right and down by Gradino, 50 twips unless a test sets another.
  bool AtRest() const {
    return button_->Image1().Left() == static_cast<float>(button_->ImageLeft()) &&
           button_->Image1().Top() == static_cast<float>(button_->ImageTop());
  }
  bool Shifted() const {
    return button_->Image1().Left() == static_cast<float>(button_->ImageLeft() + 50) &&
           button_->Image1().Top() == static_cast<float>(button_->ImageTop() + 50);
  }

  const Picture up_ = Solid(19, 18, Qt::red);
  const Picture down_ = Solid(19, 18, Qt::green);
  const Picture disabled_ = Solid(19, 18, Qt::blue);
  std::unique_ptr<QWidget> window_;
  ImgBtn* button_ = nullptr;
  std::vector<std::string> events_;
  std::vector<std::string> changes_;
};

}  // namespace tw::test
