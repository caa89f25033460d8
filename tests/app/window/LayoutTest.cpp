/*
 * Checks the player window as built, before any load: its fixed size, where each control and drawn
 * item sits in twips (15 to a pixel, so 735 twips is 49 pixels), the buttons' stored settings, the
 * stacking of drawn items under the controls, colours read from a grab of the window, and mouse
 * events reported in twips. Each test gets a fresh window from the fixture, shown and exposed
 * before the test body runs, so geometry and grabs come from the laid-out window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "common/Error.h"
#include "common/Twips.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {
namespace {

// Converts a twips rectangle to a pixel QRect through TwipsRect's own pixel accessors, so each
// expectation goes through the same conversion the class provides.
QRect Pixels(TwipsRect r) { return {r.PixelLeft(), r.PixelTop(), r.PixelWidth(), r.PixelHeight()}; }

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    // A failed wait is fatal in SetUp, so gtest skips the test body and no test runs on a window
    // that was never exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  FrmPlayer window;
};

TEST_F(Layout, TheWindowIsFixedWithMinimiseButNoMaximise) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tunewheel"));  // until the load sets it
  // 8370 x 3960 twips is 558 x 264 pixels; equal minimum and maximum sizes are what keep the
  // window from being resized.
  EXPECT_EQ(window.size(), QSize(8370 / 15, 3960 / 15));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  // A null icon would give a null pixmap, so a 32 x 32 result shows an icon is set and has that
  // size.
  EXPECT_EQ(window.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
}

TEST_F(Layout, ControlsSitAtTheirPlacesInTwips) {
  struct Case {
    QWidget* control;
    TwipsRect rect;  // relative to the control's container
  };
  // LstFiles fills the right side: 5520 + 2835 = 8355 twips, within one pixel of the 8370-twip
  // width, and 3960 twips, the window's full height.
  const Case cases[] = {
      {window.CmbPort, {1200, 3540, 4215, 315}}, {window.Frame1, {1140, 960, 4275, 1095}},
      {window.TxtFile, {720, 300, 3435, 285}},   {window.TxtDurata, {720, 660, 1215, 285}},
      {window.TxtPos, {2940, 660, 1215, 285}},   {window.LstFiles, {5520, 0, 2835, 3960}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->geometry(), Pixels(c.rect)) << c.control->objectName().toStdString();
  }
  // Labels sit at their places, sized to their whole text, clear of the box
  // to their right.
  struct LabelCase {
    QLabel* label;
    TwipsRect rect;
    const char* caption;
    QWidget* next;
  };
  const LabelCase labels[] = {
      {window.Label1, {120, 360, 285, 195}, "File:", window.TxtFile},
      {window.Label2, {120, 720, 525, 195}, "Durata:", window.TxtDurata},
      {window.Label3, {2160, 720, 720, 195}, "Posizione:", window.TxtPos},
  };
  for (const LabelCase& c : labels) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.label->text().toStdString(), c.caption);
    EXPECT_EQ(c.label->pos(), Pixels(c.rect).topLeft());
    // Width at least the caption's advance means no caption is clipped, whatever font the platform
    // picks.
    EXPECT_GE(c.label->width(), c.label->fontMetrics().horizontalAdvance(c.label->text()));
    // QRect::right() is the label's last pixel column, which may at most reach the next box's
    // first column.
    EXPECT_LE(c.label->geometry().right(), c.next->geometry().left());
  }
  // These rects above are relative to Frame1, so the three must be its children for the geometry
  // checks to mean window places.
  for (QWidget* inFrame : {static_cast<QWidget*>(window.Label1), static_cast<QWidget*>(window.TxtFile),
                           static_cast<QWidget*>(window.TxtPos)}) {
    EXPECT_EQ(inFrame->parentWidget(), window.Frame1);
  }
}

TEST_F(Layout, ButtonsTakeTheirStoredSettings) {
  struct Case {
    ImgBtn* button;
    float left, top;
    const char* caption;
    std::int32_t strokeType;
    std::int16_t value;
  };
  // Left and top are twips within the window; every button is a 735-twip (49-pixel) square.
  const Case cases[] = {
      {window.CmdOpen, 180, 120, "Open", 0, 0},   {window.CmdAdd, 180, 960, "Add", 0, 0},
      {window.CmdSave, 180, 1800, "Save", 0, 0},  {window.CmdPlay, 2040, 60, "Play", 1, 0},
      {window.CmdPause, 2880, 60, "Pause", 1, 0}, {window.CmdStop, 3720, 60, "Stop", 1, -1},
      {window.CmdLoop, 4560, 60, "Loop", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ImgBtn& b = *c.button;
    EXPECT_EQ(b.Left(), c.left);
    EXPECT_EQ(b.Top(), c.top);
    EXPECT_EQ(b.Width(), 735);
    EXPECT_EQ(b.Height(), 735);
    EXPECT_EQ(b.geometry(), Pixels({c.left, c.top, 735, 735}));
    EXPECT_EQ(b.Caption(), c.caption);
    EXPECT_EQ(b.StrokeType(), c.strokeType);
    EXPECT_EQ(b.Value(), c.value);
    // 16777215 and 8421504 are 0xffffff and 0x808080: white text on the same grey the drawing test
    // finds in the bands.
    EXPECT_EQ(b.TextColor(), 16777215u);
    EXPECT_EQ(b.BackColor(), 8421504u);
    EXPECT_EQ(b.BackStyle(), 1);
    EXPECT_EQ(b.Font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(b.Font().pointSizeF(), 9.75);
    EXPECT_TRUE(b.Font().bold());
    // Each shows a picture of its own, at a natural size of 19 x 18 to 22 x 20 pixels.
    const float w = b.PictureUp().NaturalWidth() / 15;
    const float h = b.PictureUp().NaturalHeight() / 15;
    EXPECT_TRUE(w >= 19 && w <= 22 && h >= 18 && h <= 20) << w << " x " << h;
    // Only the stroke type 1 buttons (Play, Pause, Stop, Loop) carry a PictureDown.
    EXPECT_EQ(b.PictureDown().IsEmpty(), c.strokeType == 0);
  }
}

TEST_F(Layout, DrawnItemsKeepTheirGeometryInTwips) {
  struct PictureCase {
    PictureItem* picture;
    TwipsRect rect;
  };
  const PictureCase pictures[] = {
      {window.Image3, {1200, 120, 750, 570}}, {window.ImgSeek, {1200, 2760, 390, 390}},
      {window.Image2, {0, 2640, 1080, 345}},  {window.ImgVolume, {3180, 2280, 630, 315}},
      {window.Image1, {0, 3060, 1050, 780}},
  };
  for (const PictureCase& c : pictures) {
    SCOPED_TRACE(c.picture->objectName().toStdString());
    // The stored twips and geometry() must agree: geometry is the pixel conversion of the same
    // four values.
    EXPECT_EQ(c.picture->Left(), c.rect.Left);
    EXPECT_EQ(c.picture->Top(), c.rect.Top);
    EXPECT_EQ(c.picture->Width(), c.rect.Width);
    EXPECT_EQ(c.picture->Height(), c.rect.Height);
    EXPECT_EQ(c.picture->geometry(), Pixels(c.rect));
  }
  struct LineCase {
    LineItem* line;
    float x1, y1, x2, y2;
    QColor color;
    int width;
  };
  // The grey lines are the shadows drawn 2 wide under the 1-wide white tracks at the same y, so
  // one grey row shows beneath each track.
  const QColor grey(0x80, 0x80, 0x80);
  // Line3 and Line4 share x 1080 but run in opposite directions; endpoints are kept as given, not
  // put in order.
  const LineCase lines[] = {
      {window.Line3, 1080, 780, 1080, 120, Qt::black, 1},
      {window.Line4, 1080, 120, 1080, 780, Qt::white, 2},
      {window.LnSeek, 1200, 2940, 5400, 2940, Qt::white, 1},
      {window.LnVolume, 1200, 2460, 5400, 2460, Qt::white, 1},
      {window.Line1, 1200, 2460, 5400, 2460, grey, 2},
      {window.Line2, 1200, 2940, 5400, 2940, grey, 2},
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(c.line->objectName().toStdString());
    EXPECT_EQ(c.line->X1(), c.x1);
    EXPECT_EQ(c.line->Y1(), c.y1);
    EXPECT_EQ(c.line->X2(), c.x2);
    EXPECT_EQ(c.line->Y2(), c.y2);
    EXPECT_EQ(c.line->BorderColor(), c.color);
    EXPECT_EQ(c.line->BorderWidth(), c.width);
  }
  struct ShapeCase {
    ShapeItem* shape;
    TwipsRect rect;
    QColor fill;
  };
  const ShapeCase shapes[] = {
      {window.Shape3, {1080, 0, 4335, 915}, grey},
      {window.Shape1, {0, 0, 1095, 2715}, grey},
      {window.Shape2, {0, 2940, 1095, 1035}, Qt::black},
  };
  for (const ShapeCase& c : shapes) {
    EXPECT_EQ(c.shape->geometry(), Pixels(c.rect)) << c.shape->objectName().toStdString();
    EXPECT_EQ(c.shape->FillColor(), c.fill);
  }
  // The 50 ms tick only starts with playback, so a freshly built window has it stopped.
  EXPECT_EQ(window.Timer1->interval(), 50);
  EXPECT_FALSE(window.Timer1->isActive());
}

TEST_F(Layout, DrawnItemsLieUnderTheControlsInTheirOrder) {
  const std::vector<std::string> drawn = {"Line2",    "Shape2",    "Line1",  "Shape1", "Image1",
                                          "LnVolume", "ImgVolume", "Image2", "LnSeek", "ImgSeek",
                                          "Shape3",   "Line4",     "Line3",  "Image3"};
  // A widget's place among its siblings is its stacking order, back to front.
  std::vector<std::string> order;
  // Qt keeps children() in stacking order, so the drawn items must stand first, back to front as
  // listed, for the controls to be painted over them.
  for (QObject* child : window.children()) {
    if (child->isWidgetType()) {
      order.push_back(child->objectName().toStdString());
    }
  }
  ASSERT_GE(order.size(), drawn.size());
  // Only the first 14 widgets are compared in order; the controls may come in any order after
  // them, so each is only looked for past that point.
  const std::vector<std::string> back(order.begin(), order.begin() + static_cast<long>(drawn.size()));
  EXPECT_EQ(back, drawn);
  for (const char* control : {"CmbPort", "Frame1", "LstFiles", "CmdOpen", "CmdPlay", "CmdLoop"}) {
    EXPECT_NE(std::find(order.begin() + static_cast<long>(drawn.size()), order.end(), control), order.end())
        << control;
  }
}

// What the window draws: the tracks lie on their grey shadows, the knobs on
// their tracks, the bands and the black corner where the design puts them.
TEST_F(Layout, DrawsTracksKnobsAndBands) {
  // Pixel places are twips over 15: the tracks at 2460 and 2940 twips fall on rows 164 and 196,
  // the volume knob spans x 212 to 253 and y 152 to 172, the seek knob x 80 to 105 and y 184 to
  // 209, and Shape2 reaches x 72 and row 265.
  const QImage shot = window.grab().toImage();
  // Alpha is masked off so colours compare as 0xRRGGBB.
  const auto at = [&](int x, int y) { return shot.pixelColor(x, y).rgb() & 0xffffff; };
  EXPECT_EQ(at(100, 164), 0xffffffu);  // LnVolume, width 1
  EXPECT_EQ(at(100, 165), 0x808080u);  // Line1, width 2, under it
  EXPECT_EQ(at(150, 196), 0xffffffu);  // LnSeek
  EXPECT_EQ(at(150, 197), 0x808080u);  // Line2
  EXPECT_NE(at(217, 162), 0xffffffu);  // the volume knob covers its track
  EXPECT_NE(at(93, 197), 0xffffffu);   // the seek knob covers its track
  EXPECT_EQ(at(5, 100), 0x808080u);    // the file-button column's grey
  EXPECT_EQ(at(72, 262), 0x000000u);   // the black corner beside Image1
  EXPECT_EQ(at(72, 8), 0x000000u);     // Line3 on the transport band
  EXPECT_EQ(at(350, 58), 0x808080u);   // the transport band
}

// Pictures report presses and moves in twips from their own top-left corner;
// after a press the moves stay with the pressed picture beyond its edges.
TEST_F(Layout, PicturesReportMouseEventsInTwips) {
  // The spies hold the signal arguments in the order the checks read them: button, Shift state, x,
  // y.
  QSignalSpy down(window.ImgSeek, &PictureItem::MouseDown);
  QSignalSpy move(window.ImgSeek, &PictureItem::MouseMove);
  QTest::mousePress(window.ImgSeek, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0][0].value<std::int16_t>(), 1);
  EXPECT_EQ(down[0][1].value<std::int16_t>(), 1);
  // 10 x 5 pixels from the knob's corner is 150 x 75 twips; the left button and Shift each come
  // out as 1.
  EXPECT_FLOAT_EQ(down[0][2].toFloat(), 150);
  EXPECT_FLOAT_EQ(down[0][3].toFloat(), 75);
  // 70 pixels lies past the 26-pixel knob's right edge, yet the move is still reported to it, as
  // 1050 twips with the left button held.
  QTest::mouseMove(window.ImgSeek, QPoint(70, 5));
  ASSERT_GE(move.count(), 1);
  EXPECT_EQ(move.last()[0].value<std::int16_t>(), 1);
  EXPECT_FLOAT_EQ(move.last()[2].toFloat(), 70 * 15);
  QTest::mouseRelease(window.ImgSeek, Qt::LeftButton, {}, QPoint(70, 5));
}

TEST_F(Layout, AKnobMovedByCodeIsDrawnAtItsNewPlace) {
  window.ImgVolume->SetLeft(1200);
  // 1200 twips is pixel 80; the top is unchanged at 2280 twips, pixel 152.
  EXPECT_EQ(window.ImgVolume->geometry().topLeft(), QPoint(80, 152));
  // Drawn there: the knob now covers the track's left end, and where it
  // stood at start-up the white track shows again.
  const QImage shot = window.grab().toImage();
  const auto at = [&](int x, int y) { return shot.pixelColor(x, y).rgb() & 0xffffff; };
  // The knob now spans pixels 80 to 121 (630 twips is 42 pixels), covering x 90, while x 217 lay
  // under its old place at 212.
  EXPECT_NE(at(90, 164), 0xffffffu);
  EXPECT_EQ(at(217, 164), 0xffffffu);
  // An out-of-range left throws Error and leaves the knob where it was.
  EXPECT_THROW(window.ImgVolume->SetLeft(1e30f), Error);
  EXPECT_EQ(window.ImgVolume->Left(), 1200);
}

}  // namespace
}  // namespace tw
