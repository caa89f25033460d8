// The controls that keep twips: the model reads back the twips it gave,
// exactly, while Qt shows the rounded pixels; and what Qt does in pixels
// comes back as twips.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "widgets/imgbtn/ImageBox.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw::test {
namespace {

struct PlaceCase {
  TwipsRect twips;
  QRect pixels;
};

// Edges round to the nearest pixel: 7 twips is less than half a pixel, 8
// more; width and height come from the rounded edges.
const PlaceCase kPlaces[] = {
    {{7, 60, 8370, 3960}, QRect(0, 4, 558, 264)},
    {{8, 8, 22, 22}, QRect(1, 1, 1, 1)},
    {{22, 0, 30, 10}, QRect(1, 0, 2, 1)},
    {{-15, -30, 15, 45}, QRect(-1, -2, 1, 3)},
    {{0, 0, 0, 0}, QRect(0, 0, 0, 0)},
};

TEST(TwipsGeometry, ControlsKeepTheirTwipsAndShowTheRoundedPixels) {
  QWidget window;
  auto* box = new ImageBox(&window);
  auto* button = new ImgBtn(&window);
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(testing::Message() << c.twips.Left << "," << c.twips.Top << " " << c.twips.Width << "x"
                                    << c.twips.Height);
    EXPECT_EQ(PixelRect(c.twips), c.pixels);

    box->Move(c.twips.Left, c.twips.Top);
    box->SetWidth(c.twips.Width);
    box->SetHeight(c.twips.Height);
    EXPECT_EQ(box->geometry(), c.pixels);
    EXPECT_EQ(box->Left(), c.twips.Left);
    EXPECT_EQ(box->Top(), c.twips.Top);
    EXPECT_EQ(box->Width(), c.twips.Width);
    EXPECT_EQ(box->Height(), c.twips.Height);

    button->Move(c.twips.Left, c.twips.Top, c.twips.Width, c.twips.Height);
    EXPECT_EQ(button->geometry(), c.pixels);
    EXPECT_EQ(button->Left(), c.twips.Left);
    EXPECT_EQ(button->Width(), c.twips.Width);
  }
}

TEST(TwipsGeometry, ControlsThatMeetInTwipsMeetInPixels) {
  QWidget window;
  auto* first = new ImageBox(&window);
  auto* second = new ImageBox(&window);
  for (const float edge : {22.0F, 7.5F, 8.0F, 1234.5F}) {
    SCOPED_TRACE(edge);
    first->Move(0, 0);
    first->SetWidth(edge);
    first->SetHeight(edge);
    second->Move(edge, edge);
    second->SetWidth(100);
    second->SetHeight(100);
    EXPECT_EQ(first->geometry().right() + 1, second->geometry().left());
    EXPECT_EQ(first->geometry().bottom() + 1, second->geometry().top());
  }
}

TEST(TwipsGeometry, WhatQtDoesInPixelsComesBackAsTwips) {
  // Qt sends a hidden widget's move and resize events only when it shows.
  QWidget window;
  auto* button = new ImgBtn(&window);
  button->Move(7, 8, 735, 735);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  button->resize(40, 30);
  EXPECT_EQ(button->Width(), 600.0F);
  EXPECT_EQ(button->Height(), 450.0F);
  button->move(3, 4);
  EXPECT_EQ(button->Left(), 45.0F);
  EXPECT_EQ(button->Top(), 60.0F);
}

}  // namespace
}  // namespace tw::test
