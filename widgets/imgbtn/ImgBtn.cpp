#include "widgets/imgbtn/ImgBtn.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "common/Error.h"
#include "common/Numeric.h"
#include "widgets/imgbtn/CaptionLabel.h"
#include "widgets/imgbtn/ImageBox.h"
#include "widgets/imgbtn/ImgBtnAccessible.h"
#include "widgets/imgbtn/ImgBtnLayout.h"
#include "widgets/imgbtn/MouseCodes.h"

namespace tw {

namespace {

constexpr float kDesignWidth = 1515;
constexpr float kDesignHeight = 1350;
constexpr std::int16_t kNewGradino = 50;
constexpr std::int32_t kBuiltInSize = 480;
constexpr std::int16_t kCustomPointer = 99;
// The largest size Qt gives a widget, in twips: it keeps every sum of the
// layout inside 32 bits.
constexpr float kMaxTwips = static_cast<float>(QWIDGETSIZE_MAX) * kTwipsPerPixel;

std::int16_t AsBool(std::int16_t value) { return value != 0 ? kTrue : kFalse; }

float ClampSize(float twips) { return std::clamp(twips, 0.0f, kMaxTwips); }

float ClampPlace(float twips) { return std::clamp(twips, -kMaxTwips, kMaxTwips); }

}  // namespace

ImgBtn::ImgBtn(QWidget* parent) : QWidget(parent) {
  // Before anything can ask for the button's description.
  InstallImgBtnAccessibility();
  image1_ = new ImageBox(this);
  image1_->setObjectName("Image1");
  label1_ = new CaptionLabel(this);
  label1_->setObjectName("Label1");
  imageUp_ = new ImageBox(this);
  imageUp_->setObjectName("ImageUp");
  imageDown_ = new ImageBox(this);
  imageDown_->setObjectName("ImageDown");
  imageDisabled_ = new ImageBox(this);
  imageDisabled_->setObjectName("ImageDisabled");
  for (ImageBox* holder : {imageUp_, imageDown_, imageDisabled_}) {
    holder->hide();
  }
  // The caption lies over the picture where they overlap.
  label1_->raise();
  image1_->installEventFilter(this);
  label1_->installEventFilter(this);

  // The design.
  label1_->SetCaptionFont(DesignCaptionFont());
  label1_->SetCaption("Image Button");
  ApplyTextColor(textColor_);
  ApplyBackColor(backColor_);
  ApplyBackStyle(backStyle_);
  image1_->SetPicture(BuiltInPicture());
  imageUp_->SetPicture(BuiltInPicture());
  rect_ = TwipsRect{0, 0, kDesignWidth, kDesignHeight};
  ApplyGeometry();
  ApplyFocusPolicy();

  InitProperties();
}

ImgBtn::~ImgBtn() = default;

QFont ImgBtn::DesignCaptionFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  return font;
}

void ImgBtn::InitProperties() {
  SetGradino(kNewGradino);
  pictureHeight_ = kBuiltInSize;
  pictureWidth_ = kBuiltInSize;
  image1_->SetStretch(true);
}

// Geometry.

void ImgBtn::SetLeft(float left) { Move(left, rect_.Top, rect_.Width, rect_.Height); }
void ImgBtn::SetTop(float top) { Move(rect_.Left, top, rect_.Width, rect_.Height); }
void ImgBtn::SetWidth(float width) { Move(rect_.Left, rect_.Top, width, rect_.Height); }
void ImgBtn::SetHeight(float height) { Move(rect_.Left, rect_.Top, rect_.Width, height); }

void ImgBtn::Move(float left, float top, float width, float height) {
  const bool resized = ClampSize(width) != rect_.Width || ClampSize(height) != rect_.Height;
  rect_ = TwipsRect{ClampPlace(left), ClampPlace(top), ClampSize(width), ClampSize(height)};
  ApplyGeometry();
  // A change of a few twips may leave the pixel size as it was, and Qt then
  // sends no resize: the layout runs for the twips all the same.
  if (resized) {
    Layout();
  }
}

void ImgBtn::ApplyGeometry() {
  placing_ = true;
  PlaceInPixels(*this);
  placing_ = false;
}

void ImgBtn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (placing_) {
    return;
  }
  // Resized by Qt rather than through the twips: the twips follow the pixels.
  if (event->size() != Pixels().size()) {
    SetPixelSize(event->size());
  }
  Layout();
}

void ImgBtn::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moved by Qt rather than through the twips: the twips follow the pixels.
  if (event->pos() != Pixels().topLeft()) {
    SetPixelPlace(event->pos());
  }
}

void ImgBtn::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Layout();
}

// State and behaviour.

void ImgBtn::SetStrokeType(std::int32_t NewStrokeType) {
  strokeType_ = NewStrokeType;
  emit PropertyChanged("StrokeType");
}

void ImgBtn::SetValue(std::int16_t NewValue) {
  const std::int16_t old = value_;
  value_ = AsBool(NewValue);
  PaintState(false);
  emit PropertyChanged("Value");
  if (value_ != old) {
    AnnounceValue();
  }
}

void ImgBtn::FlipValue() {
  value_ = value_ == kTrue ? kFalse : kTrue;
  AnnounceValue();
}

// Only a toggle's Value is a state a user can change, so only its change is news.
void ImgBtn::AnnounceValue() {
  if (strokeType_ != 1) {
    return;
  }
  QAccessible::State changed;
  changed.checked = true;
  changed.pressed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void ImgBtn::PerformClick() {
  if (Enabled() == kFalse) {
    return;
  }
  if (strokeType_ == 1) {
    FlipValue();
  }
  PaintState(false);
  emit Click();
}

void ImgBtn::SetGradino(std::int16_t New_Gradino) {
  gradino_ = New_Gradino;
  emit PropertyChanged("Gradino");
}

std::int16_t ImgBtn::Enabled() const noexcept { return image1_->Enabled() ? kTrue : kFalse; }

void ImgBtn::SetEnabled(std::int16_t NewValue) {
  const std::int16_t old = Enabled();
  image1_->SetEnabled(NewValue != 0);
  emit PropertyChanged("Enabled");
  ApplyFocusPolicy();
  if (Enabled() != old) {
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
  if (Enabled() == kFalse) {
    ShowHolder(*imageDisabled_);
  } else if (strokeType_ != 1) {
    ShowHolder(*imageUp_);
  } else {
    ShowHolder(value_ == kTrue ? *imageDown_ : *imageUp_);
  }
}

// Tab reaches an enabled button and passes a disabled one by; a click leaves
// the focus where it was, so the mouse works as it always did.
void ImgBtn::ApplyFocusPolicy() { setFocusPolicy(Enabled() == kTrue ? Qt::TabFocus : Qt::NoFocus); }

void ImgBtn::ShowHolder(const ImageBox& holder) { image1_->SetPicture(holder.CurrentPicture()); }

void ImgBtn::PaintState(bool Pressed) {
  // Sums of 32-bit places and a 16-bit offset, kept exact in 64 bits.
  const std::int64_t shift = Pressed ? gradino_ : 0;
  image1_->Move(static_cast<float>(imageLeft_ + shift), static_cast<float>(imageTop_ + shift));
  const bool toggleOn = strokeType_ != 0 && value_ == kTrue;
  if (Pressed) {
    const ImageBox& holder = toggleOn ? *imageUp_ : *imageDown_;
    if (holder.HasPicture()) {
      ShowHolder(holder);
    }
  } else if (strokeType_ == 0) {
    ShowHolder(*imageUp_);
  } else {
    const ImageBox& holder = toggleOn ? *imageDown_ : *imageUp_;
    if (holder.HasPicture()) {
      ShowHolder(holder);
    }
  }
}

// Mouse. The picture, the caption and the surface share one handler for each
// of press, move and release. Qt keeps delivering the moves and the release
// to the part that took the press while the button is held, wherever the
// pointer goes.

bool ImgBtn::eventFilter(QObject* watched, QEvent* event) {
  QWidget* part = watched == image1_   ? static_cast<QWidget*>(image1_)
                  : watched == label1_ ? static_cast<QWidget*>(label1_)
                                       : nullptr;
  if (part == nullptr) {
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      HandlePress(static_cast<QMouseEvent*>(event), part);
      return true;
    case QEvent::MouseMove:
      HandleMove(static_cast<QMouseEvent*>(event), part);
      return true;
    case QEvent::MouseButtonRelease:
      HandleRelease(static_cast<QMouseEvent*>(event), part);
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// The keys of a focused button. A window's shortcut for the same key comes
// first: Qt hands the key to the shortcut before the focused widget.
void ImgBtn::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat()) {
        PerformClick();
      }
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The second press of a double click comes from Qt as a double click; a
// surface handles it as the press it is (QWidget's mouseDoubleClickEvent
// calls mousePressEvent), and the filter above does the same for the picture
// and the caption, so each click of a quick pair shows the held look.
void ImgBtn::mousePressEvent(QMouseEvent* event) { HandlePress(event, this); }
void ImgBtn::mouseMoveEvent(QMouseEvent* event) { HandleMove(event, this); }
void ImgBtn::mouseReleaseEvent(QMouseEvent* event) { HandleRelease(event, this); }

void ImgBtn::HandlePress(QMouseEvent* event, QWidget*) {
  event->accept();
  if (Enabled() == kFalse) {
    return;
  }
  PaintState(true);
  const QPointF at = event->position() * kTwipsPerPixel;
  emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
  pointerOutside_ = false;
}

void ImgBtn::HandleMove(QMouseEvent* event, QWidget* part) {
  event->accept();
  if (ButtonCode(event->buttons()) == 0 || Enabled() == kFalse) {
    return;
  }
  // The edges are the control's: a point reported by the picture or the
  // caption is taken into the control's frame first, so that a press on the
  // caption dragged up onto the picture stays inside the button.
  const QPointF inControl =
      (part == this ? event->position() : part->mapTo(this, event->position())) * kTwipsPerPixel;
  const double x = inControl.x();
  const double y = inControl.y();
  const double width = rect_.Width;
  const double height = rect_.Height;
  if (pointerOutside_) {
    if (0 < x && x < width && 0 < y && y < height) {
      pointerOutside_ = false;
      PaintState(true);
    }
  } else if (x > width || x < 0 || y > height || y < 0) {
    pointerOutside_ = true;
    PaintState(false);
  }
}

void ImgBtn::HandleRelease(QMouseEvent* event, QWidget*) {
  event->accept();
  if (Enabled() == kFalse) {
    return;
  }
  if (strokeType_ == 1 && !pointerOutside_) {
    FlipValue();
  }
  PaintState(false);
  if (!pointerOutside_) {
    const QPointF at = event->position() * kTwipsPerPixel;
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
    emit Click();
  }
}

// Looks.

Picture ImgBtn::PictureUp() const { return imageUp_->CurrentPicture(); }
Picture ImgBtn::PictureDown() const { return imageDown_->CurrentPicture(); }
Picture ImgBtn::PictureDisabled() const { return imageDisabled_->CurrentPicture(); }

void ImgBtn::SetPictureUp(const Picture& New_Picture) {
  const bool stretch = image1_->Stretch();
  image1_->SetStretch(false);
  image1_->SetPicture(New_Picture);
  imageUp_->SetPicture(New_Picture);
  // The natural size, as the unstretched picture took it.
  pictureHeight_ = CLng(image1_->Height());
  pictureWidth_ = CLng(image1_->Width());
  image1_->SetStretch(stretch);
  emit PropertyChanged("PictureUp");
  Layout();
}

void ImgBtn::SetPictureDown(const Picture& New_Picture) {
  imageDown_->SetPicture(New_Picture);
  emit PropertyChanged("PictureDown");
}

void ImgBtn::SetPictureDisabled(const Picture& New_Picture) {
  imageDisabled_->SetPicture(New_Picture);
  emit PropertyChanged("PictureDisabled");
}

std::int16_t ImgBtn::Stretch() const noexcept { return image1_->Stretch() ? kTrue : kFalse; }

void ImgBtn::SetStretch(std::int16_t New_Stretch) {
  ApplyStretch(New_Stretch != 0);
  emit PropertyChanged("Stretch");
  Layout();
}

void ImgBtn::ApplyStretch(bool stretch) { image1_->SetStretch(stretch); }

std::string ImgBtn::Caption() const { return label1_->Caption(); }

void ImgBtn::SetCaption(const std::string& New_Caption) {
  ApplyCaption(New_Caption);
  emit PropertyChanged("Caption");
  Layout();
  // The caption is the button's name to assistive tools.
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void ImgBtn::ApplyCaption(const std::string& caption) { label1_->SetCaption(caption); }

void ImgBtn::SetTextColor(OleColor New_ForeColor) {
  ApplyTextColor(New_ForeColor);
  emit PropertyChanged("TextColor");
}

void ImgBtn::ApplyTextColor(OleColor color) {
  textColor_ = color;
  QPalette palette = label1_->palette();
  palette.setColor(QPalette::WindowText, ResolveColor(color, QApplication::palette()));
  label1_->setPalette(palette);
}

QFont ImgBtn::Font() const { return label1_->font(); }

void ImgBtn::SetFont(const QFont& New_Font) {
  ApplyFont(New_Font);
  emit PropertyChanged("Font");
  Layout();
}

void ImgBtn::ApplyFont(const QFont& font) { label1_->SetCaptionFont(font); }

QFont ImgBtn::AmbientFont() const {
  // The container's font, which this widget inherits unless someone sets its own.
  return font();
}

void ImgBtn::SetBackColor(OleColor New_BackColor) {
  ApplyBackColor(New_BackColor);
  emit PropertyChanged("BackColor");
}

void ImgBtn::ApplyBackColor(OleColor color) {
  backColor_ = color;
  QPalette surface = palette();
  surface.setColor(QPalette::Window, ResolveColor(color, QApplication::palette()));
  setPalette(surface);
}

void ImgBtn::SetBackStyle(std::int32_t NewBackStyle) {
  ApplyBackStyle(NewBackStyle);
  emit PropertyChanged("BackStyle");
}

void ImgBtn::ApplyBackStyle(std::int32_t backStyle) {
  // The surface is either transparent or opaque: the value kept is 0 or 1.
  backStyle_ = backStyle != 0 ? 1 : 0;
  setAutoFillBackground(backStyle_ != 0);
  update();
}

void ImgBtn::SetTextPosition(std::int32_t NewTextPosition) {
  textPosition_ = NewTextPosition;
  emit PropertyChanged("TextPosition");
  Layout();
}

void ImgBtn::SetMousePointer(std::int16_t NewValue) {
  ApplyMousePointer(NewValue, mouseIcon_);
  emit PropertyChanged("MousePointer");
}

void ImgBtn::SetMouseIcon(const Picture& NewValue) {
  ApplyMousePointer(mousePointer_, NewValue);
  emit PropertyChanged("MouseIcon");
}

void ImgBtn::ApplyMousePointer(std::int16_t pointer, const Picture& icon) {
  mousePointer_ = pointer;
  mouseIcon_ = icon;
  // The surface's shape; the caption and the picture inherit it.
  switch (pointer) {
    case 1:
      setCursor(Qt::ArrowCursor);
      break;
    case 2:
      setCursor(Qt::CrossCursor);
      break;
    case 3:
      setCursor(Qt::IBeamCursor);
      break;
    case 5:
      setCursor(Qt::SizeAllCursor);
      break;
    case 6:
      setCursor(Qt::SizeBDiagCursor);
      break;
    case 7:
      setCursor(Qt::SizeVerCursor);
      break;
    case 8:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case 9:
      setCursor(Qt::SizeHorCursor);
      break;
    case 10:
      setCursor(Qt::UpArrowCursor);
      break;
    case 11:
      setCursor(Qt::WaitCursor);
      break;
    case 12:
      setCursor(Qt::ForbiddenCursor);
      break;
    case 13:
      setCursor(Qt::BusyCursor);
      break;
    case 14:
      setCursor(Qt::WhatsThisCursor);
      break;
    case 15:
      setCursor(Qt::SizeAllCursor);
      break;
    case kCustomPointer:
      if (!icon.IsEmpty()) {
        setCursor(QCursor(icon.Pixmap()));
      } else {
        unsetCursor();
      }
      break;
    default:
      unsetCursor();
      break;
  }
}

std::string ImgBtn::ToolTip() const { return image1_->toolTip().toStdString(); }

void ImgBtn::SetToolTip(const std::string& NewValue) {
  ApplyToolTip(NewValue);
  emit PropertyChanged("ToolTip");
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

void ImgBtn::ApplyToolTip(const std::string& toolTip) {
  const QString text = QString::fromUtf8(toolTip.data(), static_cast<qsizetype>(toolTip.size()));
  image1_->setToolTip(text);
  label1_->setToolTip(text);
  setToolTip(text);
}

// Layout: caption and picture placed for the control's size. It leaves the
// button's state and the picture shown alone.
void ImgBtn::Layout() {
  try {
    label1_->Move(0, label1_->Top());
    label1_->SetWidth(rect_.Width);
    LayoutInput in;
    in.ControlWidth = rect_.Width;
    in.ControlHeight = rect_.Height;
    in.CaptionHeight = label1_->Height();
    in.CaptionEmpty = label1_->Caption().empty();
    in.TextPosition = textPosition_;
    in.Gradino = gradino_;
    in.Stretch = image1_->Stretch();
    in.PictureWidth = pictureWidth_;
    in.PictureHeight = pictureHeight_;
    in.ImageWidth = image1_->Width();
    in.ImageHeight = image1_->Height();
    const LayoutPlaces places = ComputeLayout(in);
    label1_->Move(0, places.CaptionTop);
    image1_->SetWidth(places.ImageWidth);
    image1_->SetHeight(places.ImageHeight);
    image1_->Move(places.ImageLeft, places.ImageTop);
    imageTop_ = CLng(image1_->Top());
    imageLeft_ = CLng(image1_->Left());
  } catch (const Error&) {
    // Only a control beyond the 32-bit range of twips gets here, and the
    // geometry setters keep sizes below it; the layout then stops where it is.
  }
}

}  // namespace tw
