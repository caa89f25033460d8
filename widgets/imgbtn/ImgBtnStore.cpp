// The image button's stored settings: written and read in one fixed order.
#include "common/Numeric.h"
#include "widgets/imgbtn/CaptionLabel.h"
#include "widgets/imgbtn/FontText.h"
#include "widgets/imgbtn/ImageBox.h"
#include "widgets/imgbtn/ImgBtn.h"
#include "widgets/imgbtn/PropertyBag.h"

namespace tw {

namespace {

// One value serves as both the read default and the write default, so a Gradino of 50 is never
// stored and reads back as 50.
constexpr std::int16_t kDefaultGradino = 50;

// A missing key gives the empty picture. Unreadable text raises through PictureFromText.
Picture ReadPicture(const PropertyBag& bag, std::string_view key) {
  const std::string* text = bag.Find(key);
  return text != nullptr ? PictureFromText(*text) : Picture();
}

// Every stored value, decoded before any is applied.
struct StoredSettings {
  Picture PictureUp;
  Picture PictureDown;
  Picture PictureDisabled;
  // Each default here matches the default that WriteProperties omits, so a missing entry reads
  // back as the value that was left out.
  std::int16_t Stretch = kTrue;
  std::int16_t Gradino = kDefaultGradino;
  std::string Caption;
  OleColor TextColor = kColorButtonText;
  QFont Font;
  OleColor BackColor = kColorButtonFace;
  std::int16_t BackStyle = 0;
  std::int32_t TextPosition = 0;
  std::int32_t StrokeType = 0;
  std::int16_t Value = kFalse;
  Picture MouseIcon;
  std::int16_t MousePointer = 0;
  std::int16_t Enabled = kTrue;
  std::string ToolTip;
};

// Any malformed entry raises here, before ReadProperties has changed anything, so a failed read
// leaves the button as it was.
StoredSettings Decode(const PropertyBag& bag, const QFont& ambientFont) {
  StoredSettings s;
  s.PictureUp = ReadPicture(bag, "PictureUp");
  s.PictureDown = ReadPicture(bag, "PictureDown");
  s.PictureDisabled = ReadPicture(bag, "PictureDisabled");
  s.Stretch = bag.ReadBool("Stretch", kTrue);
  s.Gradino = bag.ReadInt16("Gradino", kDefaultGradino);
  s.Caption = bag.ReadString("Caption", "");
  s.TextColor = bag.ReadColor("TextColor", kColorButtonText);
  const std::string* font = bag.Find("Font");
  // With no Font entry the ambient font is used, matching the write side, which leaves Font out
  // when it equals the ambient font.
  s.Font = font != nullptr ? FontFromText(*font) : ambientFont;
  s.BackColor = bag.ReadColor("BackColor", kColorButtonFace);
  s.BackStyle = bag.ReadInt16("BackStyle", 0);
  s.TextPosition = bag.ReadInt32("TextPosition", 0);
  s.StrokeType = bag.ReadInt32("StrokeType", 0);
  s.Value = bag.ReadBool("Value", kFalse);
  s.MouseIcon = ReadPicture(bag, "MouseIcon");
  s.MousePointer = bag.ReadInt16("MousePointer", 0);
  s.Enabled = bag.ReadBool("Enabled", kTrue);
  s.ToolTip = bag.ReadString("ToolTip", "");
  return s;
}

}  // namespace

void ImgBtn::WriteProperties(PropertyBag& bag) const {
  bag.Write("PictureUp", PictureText(PictureUp()), "");
  bag.Write("PictureDown", PictureText(PictureDown()), "");
  bag.Write("PictureDisabled", PictureText(PictureDisabled()), "");
  bag.WriteBool("Stretch", Stretch(), kTrue);
  // The raw field is written, not a property getter.
  bag.WriteInt("Gradino", gradino_, kDefaultGradino);
  bag.WriteString("Caption", Caption(), "");
  bag.WriteColor("TextColor", textColor_, kColorButtonText);
  // The default is the ambient font's text, so a button that uses the ambient font stores no Font
  // entry.
  bag.Write("Font", FontText(Font()), FontText(AmbientFont()));
  bag.WriteColor("BackColor", backColor_, kColorButtonFace);
  bag.WriteInt("BackStyle", backStyle_, 0);
  bag.WriteInt("TextPosition", textPosition_, 0);
  bag.WriteInt("StrokeType", strokeType_, 0);
  // WriteBool stores any nonzero Value as -1.
  bag.WriteBool("Value", value_, kFalse);
  // Written without a default, so it always has an entry (empty text when
  // there is no pointer picture).
  bag.Set("MouseIcon", PictureText(mouseIcon_));
  bag.WriteInt("MousePointer", mousePointer_, 0);
  bag.WriteBool("Enabled", Enabled(), kTrue);
  bag.WriteString("ToolTip", ToolTip(), "");
  // The extents are always written, through Set with no default. ReadProperties does not read them
  // back.
  bag.WriteSingle("_extentx", rect_.Width);
  bag.WriteSingle("_extenty", rect_.Height);
}

void ImgBtn::ReadProperties(const PropertyBag& bag) {
  const StoredSettings s = Decode(bag, AmbientFont());

  // The pictures through their properties, notifications and layout included.
  SetPictureUp(s.PictureUp);
  SetPictureDown(s.PictureDown);
  SetPictureDisabled(s.PictureDisabled);

  // The rest straight to where it lives: no notification, no layout.
  ApplyStretch(s.Stretch != 0);
  // Gradino and the text, stroke and value fields are assigned directly, with no range check on
  // the decoded numbers.
  gradino_ = s.Gradino;
  ApplyCaption(s.Caption);
  ApplyTextColor(s.TextColor);
  ApplyFont(s.Font);
  ApplyBackColor(s.BackColor);
  ApplyBackStyle(s.BackStyle);
  textPosition_ = s.TextPosition;
  strokeType_ = s.StrokeType;
  value_ = s.Value;
  ApplyMousePointer(s.MousePointer, s.MouseIcon);
  // The stored Enabled is applied to image1_. The focus policy is applied after it, once Enabled
  // has its new value.
  image1_->SetEnabled(s.Enabled != 0);
  ApplyFocusPolicy();
  ApplyToolTip(s.ToolTip);

  // The final picture follows the state just read: the current state's picture when enabled,
  // otherwise the disabled holder.
  if (Enabled() == kTrue) {
    PaintState(false);
  } else {
    ShowHolder(*imageDisabled_);
  }
}

}  // namespace tw
