#pragma once

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <string>

#include "widgets/imgbtn/OleColor.h"
#include "widgets/imgbtn/Picture.h"
#include "widgets/imgbtn/TwipsGeometry.h"

namespace tw {

class CaptionLabel;
class ImageBox;
class PropertyBag;

// The picture button that serves as every command button of the player window:
// a push button (StrokeType 0) or a toggle (StrokeType 1) made of a caption
// (Label1) and a visible picture (Image1) on its own surface, and three hidden
// holders of the released, pressed and disabled pictures (ImageUp, ImageDown,
// ImageDisabled). It shows a press by moving the picture right and down by
// Gradino and by swapping the picture shown; it draws nothing itself.
//
// Booleans are -1 (true) and 0 (false); a write takes any non-zero value as
// true. Lengths are twips (15 to a pixel); the geometry stays in twips as it
// is assigned and the widgets' pixel places follow from it.
//
// A click on a toggle flips Value before Click is raised; writing Value from
// code repaints the button and raises nothing.
//
// To the keyboard and to assistive tools (ImgBtnAccessible.h) the button is
// a button: Tab reaches it (a click does not take the focus, so the mouse
// works as before), Space, Return and Enter press the focused one, and an
// assistive tool's press action does the same; each runs PerformClick. Its
// state changes are announced to assistive tools as they happen. Click, MouseDown and MouseUp
// are raised synchronously from the mouse handling, so a slot runs before the
// handling goes on. Every property write emits PropertyChanged naming the
// property's key. All of it runs on the GUI thread.
//
// Stored settings (ReadProperties / WriteProperties), in this order, with the
// default that leaves no entry:
//   PictureUp (empty), PictureDown (empty), PictureDisabled (empty),
//   Stretch (-1), Gradino (50), Caption (""), TextColor (0x80000012),
//   Font (the ambient font: the parent widget's, or the application's),
//   BackColor (0x8000000F), BackStyle (0), TextPosition (0), StrokeType (0),
//   Value (0), MouseIcon (always stored; read as empty when missing),
//   MousePointer (0), Enabled (-1), ToolTip ("");
// then "_extentx" and "_extenty", the control's width and height in twips,
// which the container uses to size the control (ReadProperties leaves them).
// The texts of the values are described in PropertyBag.h, Picture.h and
// FontText.h; several instances' settings fit in one text (DesignData.h).
class ImgBtn : public QWidget, public TwipsGeometry {
  Q_OBJECT
  // The description that tools show for the property.
  Q_CLASSINFO("PictureUp", "Restituisce o imposta un elemento grafico da visualizzare in un controllo.")

 public:
  // The type name by which a container knows the control.
  static constexpr const char* kTypeName = "Tunewheel.ImgBtn";

  // Builds the control as designed (1515 x 1350 twips, caption "Image Button"
  // in Arial 9.75 point bold, the built-in picture) and then runs
  // InitProperties, as for a newly placed control. A control loaded from
  // stored settings calls ReadProperties afterwards.
  explicit ImgBtn(QWidget* parent = nullptr);
  ~ImgBtn() override;

  // The caption's face as designed: Arial 9.75 point bold.
  static QFont DesignCaptionFont();

  // A newly placed control: Gradino 50 (through the property, so that
  // PropertyChanged("Gradino") is emitted), PictureWidth = PictureHeight = 480,
  // stretching on.
  void InitProperties();
  // Applies stored settings: the three pictures through their properties
  // (notifications and PictureUp's layout included), the rest directly
  // (no notification, no layout, no repaint), then the released look of the
  // stored Value, or PictureDisabled when the button is disabled. Every value
  // is decoded before any is applied: a value that cannot be read raises the
  // invalid-argument error and leaves the button as it was.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // Geometry in twips (Left, Top, Width, Height), relative to the parent.
  // Qt's pixel geometry follows; a change of size runs the layout. Sizes are
  // limited to what Qt can show (QWIDGETSIZE_MAX pixels), which keeps the
  // layout inside 32 bits.
  void SetLeft(float left);
  void SetTop(float top);
  void SetWidth(float width);
  void SetHeight(float height);
  void Move(float left, float top, float width, float height);

  // State and behaviour.
  std::int32_t StrokeType() const noexcept { return strokeType_; }
  void SetStrokeType(std::int32_t NewStrokeType);
  std::int16_t Value() const noexcept { return value_; }
  void SetValue(std::int16_t NewValue);
  std::int16_t Gradino() const noexcept { return gradino_; }
  void SetGradino(std::int16_t New_Gradino);
  std::int16_t Enabled() const noexcept;
  void SetEnabled(std::int16_t NewValue);
  // A click without a pointer: a toggle's Value flips and Click is raised,
  // as after a click of the mouse, with no MouseDown or MouseUp (there is no
  // pointer to report). A disabled button does nothing.
  void PerformClick();

  // Looks.
  Picture PictureUp() const;
  void SetPictureUp(const Picture& New_Picture);
  Picture PictureDown() const;
  void SetPictureDown(const Picture& New_Picture);
  Picture PictureDisabled() const;
  void SetPictureDisabled(const Picture& New_Picture);
  std::int16_t Stretch() const noexcept;
  void SetStretch(std::int16_t New_Stretch);
  std::string Caption() const;
  void SetCaption(const std::string& New_Caption);
  OleColor TextColor() const noexcept { return textColor_; }
  void SetTextColor(OleColor New_ForeColor);
  QFont Font() const;
  void SetFont(const QFont& New_Font);
  OleColor BackColor() const noexcept { return backColor_; }
  void SetBackColor(OleColor New_BackColor);
  // 0 transparent surface; any other value makes it opaque and reads back as 1.
  std::int32_t BackStyle() const noexcept { return backStyle_; }
  void SetBackStyle(std::int32_t NewBackStyle);
  // 0 puts the caption at the bottom; any other value centres it vertically,
  // over the picture.
  std::int32_t TextPosition() const noexcept { return textPosition_; }
  void SetTextPosition(std::int32_t NewTextPosition);
  // Pointer shapes: 0 default, 1 arrow, 2 cross, 3 I-beam, 5 size all,
  // 6 size NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow,
  // 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and question
  // mark, 15 size all, 99 custom: MouseIcon (the default shape while it is
  // empty). Other numbers show the default shape.
  std::int16_t MousePointer() const noexcept { return mousePointer_; }
  void SetMousePointer(std::int16_t NewValue);
  Picture MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(const Picture& NewValue);
  std::string ToolTip() const;
  void SetToolTip(const std::string& NewValue);

  // Fields the layout keeps (read-only to the container).
  std::int32_t PictureWidth() const noexcept { return pictureWidth_; }
  std::int32_t PictureHeight() const noexcept { return pictureHeight_; }
  std::int32_t ImageTop() const noexcept { return imageTop_; }
  std::int32_t ImageLeft() const noexcept { return imageLeft_; }
  bool PointerOutside() const noexcept { return pointerOutside_; }

  // The constituents.
  const CaptionLabel& Label1() const noexcept { return *label1_; }
  const ImageBox& Image1() const noexcept { return *image1_; }
  const ImageBox& ImageUp() const noexcept { return *imageUp_; }
  const ImageBox& ImageDown() const noexcept { return *imageDown_; }
  const ImageBox& ImageDisabled() const noexcept { return *imageDisabled_; }

 signals:
  void Click();
  // Button: 1 left, 2 right, 4 middle, 8 and 16 the extra buttons (MouseCodes.h).
  // Shift: 1 Shift, 2 Ctrl, 4 Alt. X, Y: twips from the top-left corner of the
  // part that reported the event (picture, caption or surface).
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
  // A property was written; key is its stored-setting key ("Value").
  void PropertyChanged(const std::string& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PaintState(bool Pressed);
  void FlipValue();
  void ApplyFocusPolicy();
  void AnnounceValue();
  void Layout();
  void HandlePress(QMouseEvent* event, QWidget* part);
  void HandleMove(QMouseEvent* event, QWidget* part);
  void HandleRelease(QMouseEvent* event, QWidget* part);
  void ShowHolder(const ImageBox& holder);
  void ApplyStretch(bool stretch);
  void ApplyCaption(const std::string& caption);
  void ApplyTextColor(OleColor color);
  void ApplyFont(const QFont& font);
  void ApplyBackColor(OleColor color);
  void ApplyBackStyle(std::int32_t backStyle);
  void ApplyMousePointer(std::int16_t pointer, const Picture& icon);
  void ApplyToolTip(const std::string& toolTip);
  void ApplyGeometry();
  QFont AmbientFont() const;

  CaptionLabel* label1_ = nullptr;
  ImageBox* image1_ = nullptr;
  ImageBox* imageUp_ = nullptr;
  ImageBox* imageDown_ = nullptr;
  ImageBox* imageDisabled_ = nullptr;

  // The fields, in the design's order and widths.
  std::int16_t gradino_ = 0;
  std::int32_t pictureWidth_ = 0;
  std::int32_t pictureHeight_ = 0;
  std::int32_t imageTop_ = 0;
  std::int32_t imageLeft_ = 0;
  std::int32_t textPosition_ = 0;
  bool pointerOutside_ = false;
  std::int32_t strokeType_ = 0;
  std::int16_t value_ = 0;

  OleColor textColor_ = kColorButtonText;
  OleColor backColor_ = kColorButtonFace;
  std::int32_t backStyle_ = 0;
  std::int16_t mousePointer_ = 0;
  Picture mouseIcon_;
  bool placing_ = false;
};

}  // namespace tw
