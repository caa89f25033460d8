/*
 * Checks the image button's twip-based layout, its geometry in twips and pixels, the defaults of a
 * new button, and how its settings are written to and read from a property bag. The layout tests
 * give the caption a 16-pixel font so that the fixture's 735 x 735 button yields fixed numbers,
 * then compare the caption's and picture's places in twips and pixels. The store tests write a
 * bag, send it through the design-data text with lower-case keys, read it into a second button and
 * write that one again. The last tests cover refused values, pictures kept by file path or
 * embedded, and the font text format.
 */
#include <QImage>
#include <QTemporaryDir>

#include "common/Error.h"
#include "tests/widgets/ImgBtnFixture.h"
#include "widgets/imgbtn/DesignData.h"
#include "widgets/imgbtn/FontText.h"
#include "widgets/imgbtn/PropertyBag.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

// A font whose one line is `pixels` high here, found by trying sizes: the
// layout's numbers are given for a caption 240 twips (16 pixels) high.
QFont FontWithLineHeight(int pixels) {
  // Pixel sizes 6 through 39 are tried in turn and the first whose QFontMetrics height matches is
  // returned; if none matches, a default QFont comes back and the caller's assertion on the
  // caption height reports it.
  for (int size = 6; size < 40; ++size) {
    QFont font("Arial");
    font.setPixelSize(size);
    if (QFontMetrics(font).height() == pixels) {
      return font;
    }
  }
  return QFont();
}

class ImgBtnLayoutWidgetTest : public ImgBtnFixture {};

TEST_F(ImgBtnLayoutWidgetTest, PlacesCaptionAndPictureInTwips) {
  button_->SetFont(FontWithLineHeight(16));
  // At 15 twips per pixel, 16 pixels are 240 twips, and the fixture's 19 x 18-pixel picture is 285
  // x 270.
  ASSERT_EQ(button_->Label1().Height(), 240) << "no font with a 16-pixel line";
  ASSERT_EQ(button_->PictureWidth(), 285);
  ASSERT_EQ(button_->PictureHeight(), 270);

  struct Case {
    const char* name;
    std::int32_t textPosition;
    std::int16_t stretch;
    float captionTop, width, height, left, top;
  };
  // Caption below: the caption top is 735 - 240 = 495 and the area is 735 - 50 - 240 / 2 = 565
  // high. Stretched to 735 wide the picture would be 735 * 270 / 285 = 696 high, which is too
  // high, so it is fitted to 565 high and 565 * 285 / 270 = 596 wide, with left (735 - 596) / 2 =
  // 69. Unstretched it stays 285 x 270, centred at (735 - 285) / 2 = 225 and (565 - 270) / 2 =
  // 147.
  const Case cases[] = {
      {"caption below", 0, -1, 495, 596, 565, 69, 0},
      {"caption centred", 1, -1, 247, 723, 685, 6, 0},
      {"not stretched", 0, 0, 495, 285, 270, 225, 147},
  };
  // With the caption centred it takes no room. The area is 735 - 50 = 685 high, the fitted picture
  // is 723 wide, its left is (735 - 723) / 2 = 6, and the caption top is (735 - 240) / 2 = 247.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each setter lays the button out again at once, so the checks below see the new places
    // without any change of size.
    button_->SetTextPosition(c.textPosition);
    button_->SetStretch(c.stretch);
    EXPECT_EQ(button_->Label1().Top(), c.captionTop);
    EXPECT_EQ(button_->Label1().Left(), 0);
    EXPECT_EQ(button_->Label1().Width(), 735);
    EXPECT_EQ(button_->Image1().Width(), c.width);
    EXPECT_EQ(button_->Image1().Height(), c.height);
    EXPECT_EQ(button_->Image1().Left(), c.left);
    EXPECT_EQ(button_->Image1().Top(), c.top);
    // ImageLeft and ImageTop keep the rest place in whole twips; a press offsets the picture from
    // them.
    EXPECT_EQ(button_->ImageLeft(), static_cast<std::int32_t>(c.left));
    EXPECT_EQ(button_->ImageTop(), static_cast<std::int32_t>(c.top));
    // The pixel places follow from the twips.
    EXPECT_EQ(Picture1()->x(), TwipsToPixels(c.left));
    EXPECT_EQ(Picture1()->y(), TwipsToPixels(c.top));
  }

  // Held, the picture moves by Gradino from its rest place.
  button_->SetTextPosition(0);
  button_->SetStretch(-1);
  // A press inside the picture shifts it by the default Gradino of 50: 69 + 50 = 119 and 0 + 50 =
  // 50.
  Press(On(Picture1(), QPoint(2, 2)));
  EXPECT_EQ(button_->Image1().Left(), 119);
  EXPECT_EQ(button_->Image1().Top(), 50);
}

TEST_F(ImgBtnLayoutWidgetTest, GradinoTakesEffectAtThePressAndTheAreaAtTheNextLayout) {
  const float heightBefore = button_->Image1().Height();
  // A new Gradino does not lay the area out again by itself. The next press uses it at once, but
  // the area height changes only at the next layout.
  button_->SetGradino(100);
  EXPECT_EQ(button_->Image1().Height(), heightBefore);
  Press(On(Picture1(), QPoint(2, 2)));
  EXPECT_EQ(button_->Image1().Left(), static_cast<float>(button_->ImageLeft() + 100));
  Release(On(Picture1(), QPoint(2, 2)));
  // The area loses Gradino from its height, so with Gradino 100 the new layout gives a lower
  // picture than before.
  button_->SetHeight(736);  // a change of size lays out again, pixels or not
  EXPECT_LT(button_->Image1().Height(), heightBefore);
}

TEST_F(ImgBtnLayoutWidgetTest, GeometryStaysInTwipsAsAssignedAndPixelsFollow) {
  button_->Move(187, 120, 740, 735);
  EXPECT_EQ(button_->Left(), 187);
  // The twips are kept exactly as assigned. Vertically, 120 / 15 = 8 and the bottom edge 855 / 15
  // = 57, which gives the 49-pixel height.
  EXPECT_EQ(button_->Width(), 740);
  // Pixels from the rounded edges: 187 / 15 = 12.47 and 927 / 15 = 61.8.
  EXPECT_EQ(button_->geometry(), QRect(12, 8, 50, 49));
  // The layout ran for the new width even where the pixels barely change.
  EXPECT_EQ(button_->Label1().Width(), 740);

  // Sized or moved by Qt, the twips follow the pixels.
  button_->setGeometry(20, 10, 60, 50);
  // The pixels 20, 10, 60 and 50, times 15, give 300, 150, 900 and 750 twips.
  EXPECT_EQ(button_->Left(), 300);
  EXPECT_EQ(button_->Top(), 150);
  EXPECT_EQ(button_->Width(), 900);
  EXPECT_EQ(button_->Height(), 750);
  EXPECT_EQ(button_->Label1().Width(), 900);
}

TEST_F(ImgBtnLayoutWidgetTest, AnEmptyPictureUpHasNoSizeAndTheLayoutSkipsItsSteps) {
  button_->SetPictureUp(Picture());
  EXPECT_EQ(button_->PictureWidth(), 0);
  EXPECT_EQ(button_->PictureHeight(), 0);
  // Stretched to the area width; the height step divides by zero and is skipped.
  EXPECT_EQ(button_->Image1().Width(), 735);
  EXPECT_EQ(button_->Image1().Height(), 0);
  // A picture as wide as the area is centred at (735 - 735) / 2 = 0.
  EXPECT_EQ(button_->ImageLeft(), 0);
}

TEST_F(ImgBtnLayoutWidgetTest, ANewButtonHasItsDesign) {
  // No fixture settings apply to this button, so it shows the built-in design values.
  ImgBtn fresh;
  EXPECT_EQ(fresh.Width(), 1515);
  EXPECT_EQ(fresh.Height(), 1350);
  EXPECT_EQ(fresh.Caption(), "Image Button");
  EXPECT_EQ(fresh.Gradino(), 50);
  EXPECT_EQ(fresh.PictureWidth(), 480);
  EXPECT_EQ(fresh.PictureHeight(), 480);
  EXPECT_EQ(fresh.Stretch(), -1);
  EXPECT_EQ(fresh.Enabled(), -1);
  EXPECT_EQ(fresh.Font().family(), "Arial");
  EXPECT_EQ(fresh.Font().pointSizeF(), 9.75);
  EXPECT_EQ(fresh.Font().weight(), QFont::Bold);
  EXPECT_TRUE(fresh.Image1().CurrentPicture().SameAs(BuiltInPicture()));
  EXPECT_EQ(BuiltInPicture().NaturalWidth(), 480);
  EXPECT_TRUE(fresh.PictureDown().IsEmpty());
}

class ImgBtnStoreTest : public ImgBtnFixture {
protected:
  // The settings of the player window's Play button.
  void LikeCmdPlay(ImgBtn& b) {
    b.SetStrokeType(1);
    b.SetCaption("Play");
    b.SetTextColor(16777215);
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setBold(true);
    b.SetFont(font);
    b.SetBackColor(8421504);
    b.SetBackStyle(1);
    b.SetToolTip("Riproduci");
  }
};

TEST_F(ImgBtnStoreTest, WritesInOrderLeavingDefaultsOutAndReadsBackFromLowerCaseKeys) {
  LikeCmdPlay(*button_);
  PropertyBag bag;
  button_->WriteProperties(bag);

  // The keys are gathered in the bag's order, so the expectation below checks the write order as
  // well.
  Strings keys;
  for (const auto& entry : bag.Entries()) {
    keys.push_back(entry.Key);
  }
  // No Stretch, Gradino, TextPosition, Value, MousePointer or Enabled: they hold
  // their defaults. MouseIcon is always there.
  EXPECT_EQ(keys, (Strings{"PictureUp", "PictureDown", "PictureDisabled", "Caption", "TextColor", "Font",
                           "BackColor", "BackStyle", "StrokeType", "MouseIcon", "ToolTip", "_extentx",
                           "_extenty"}));
  // MouseIcon is written as an empty value when no icon is set.
  EXPECT_EQ(*bag.Find("MouseIcon"), "");
  // _extentx carries the button's width of 735 twips from the fixture's Move.
  EXPECT_EQ(*bag.Find("_extentx"), "735");
  EXPECT_EQ(*bag.Find("Font"), "Arial;9.75;700");
  EXPECT_EQ(*bag.Find("TextColor"), "16777215");

  // Through the design-data text, with every key spelled in lower case.
  DesignData data;
  PropertyBag& lower = data.Add("CmdPlay");
  for (const auto& entry : bag.Entries()) {
    // The keys are stored in lower case, so reading has to match them regardless of case.
    lower.Set(QString::fromStdString(entry.Key).toLower().toStdString(), entry.Value);
  }
  const auto parsed = ParseDesignData(FormatDesignData(data));
  ASSERT_TRUE(std::holds_alternative<DesignData>(parsed));
  const PropertyBag* read = std::get<DesignData>(parsed).Find("CmdPlay");
  ASSERT_NE(read, nullptr);

  // Gradino, Stretch and Enabled start off their defaults, so the defaults seen after reading show
  // that absent keys reset them rather than leave them as they were.
  ImgBtn copy(window_.get());
  copy.SetGradino(7);
  copy.SetStretch(0);
  copy.SetEnabled(0);
  Strings notified;
  QObject::connect(&copy, &ImgBtn::PropertyChanged, [&](const std::string& key) { notified.push_back(key); });
  copy.ReadProperties(*read);

  // Only the pictures go through their properties.
  EXPECT_EQ(notified, (Strings{"PictureUp", "PictureDown", "PictureDisabled"}));
  EXPECT_TRUE(copy.PictureUp().SameAs(up_));
  EXPECT_TRUE(copy.PictureDown().SameAs(down_));
  EXPECT_TRUE(copy.PictureDisabled().SameAs(disabled_));
  // 285 follows from the 19-pixel width of the picture read back.
  EXPECT_EQ(copy.PictureWidth(), 285);
  EXPECT_EQ(copy.Gradino(), 50);
  EXPECT_EQ(copy.Stretch(), -1);
  EXPECT_EQ(copy.Enabled(), -1);
  EXPECT_EQ(copy.StrokeType(), 1);
  EXPECT_EQ(copy.Value(), 0);
  EXPECT_EQ(copy.Caption(), "Play");
  EXPECT_EQ(copy.TextColor(), 16777215u);
  EXPECT_EQ(FontText(copy.Font()), "Arial;9.75;700");
  EXPECT_EQ(copy.BackColor(), 8421504u);
  EXPECT_EQ(copy.BackStyle(), 1);
  EXPECT_EQ(copy.ToolTip(), "Riproduci");
  // With Value 0 and the button enabled, the up picture is the one drawn.
  EXPECT_TRUE(copy.Image1().CurrentPicture().SameAs(up_));

  // Writing the copy gives the same settings.
  PropertyBag again;
  copy.WriteProperties(again);
  // The extent keys are left out of the comparison. The "(none)" fallback makes any other key
  // missing from the second write fail under its own name.
  for (const auto& entry : bag.Entries()) {
    if (entry.Key.front() != '_') {
      EXPECT_EQ(again.Read(entry.Key, "(none)"), entry.Value) << entry.Key;
    }
  }
}

TEST_F(ImgBtnStoreTest, ReadingSetsTheLookOfTheStoredState) {
  struct Case {
    const char* name;
    const char* value;
    const char* enabled;
    bool hasDown;
    const Picture* shown;  // nullptr: nothing
  };
  // StrokeType 1 makes the button a toggle. A stored Value of -1 shows the down picture, and
  // Enabled 0 shows the disabled one even with Value -1.
  const Case cases[] = {
      {"toggle stored on shows PictureDown", "-1", "-1", true, &down_},
      {"toggle stored off shows PictureUp", "0", "-1", true, &up_},
      {"disabled shows PictureDisabled", "-1", "0", true, &disabled_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PropertyBag bag;
    bag.Set("pictureup", PictureText(up_));
    bag.Set("picturedown", PictureText(down_));
    bag.Set("picturedisabled", PictureText(disabled_));
    bag.Set("stroketype", "1");
    bag.Set("value", c.value);
    bag.Set("enabled", c.enabled);
    // A new button for each case, so no state carries over from one case to the next.
    ImgBtn b(window_.get());
    b.ReadProperties(bag);
    EXPECT_TRUE(b.Image1().CurrentPicture().SameAs(*c.shown));
  }
}

TEST_F(ImgBtnStoreTest, SettingsWithoutPictureUpClearTheBuiltInPicture) {
  ImgBtn b(window_.get());
  ASSERT_FALSE(b.PictureUp().IsEmpty());
  // An empty bag leaves every key absent, so PictureUp is cleared rather than kept as the built-in
  // picture.
  b.ReadProperties(PropertyBag());
  EXPECT_TRUE(b.PictureUp().IsEmpty());
  EXPECT_TRUE(b.Image1().CurrentPicture().IsEmpty());
  // The missing font is the container's.
  EXPECT_EQ(FontText(b.Font()), FontText(window_->font()));
}

TEST_F(ImgBtnStoreTest, AnUnreadableValueChangesNothing) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"gradino", "tanto"},
      {"font", "Arial;grande;700"},
      {"picturedown", "png:@@@"},
      {"mouseicon", "/no/such/picture.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PropertyBag bag;
    // Caption comes first in the bag with a readable value, yet the caption stays "Play" after the
    // throw, so none of the bag's values is applied.
    bag.Set("Caption", "Changed");
    bag.Set(c.key, c.text);
    EXPECT_THROW(button_->ReadProperties(bag), Error);
    EXPECT_EQ(button_->Caption(), "Play");
    EXPECT_TRUE(button_->PictureUp().SameAs(up_));
  }
}

TEST_F(ImgBtnStoreTest, APictureFromAFileIsStoredByItsPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("up.png");
  QImage image(19, 18, QImage::Format_ARGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(path));

  // A path text loads the file; its 19 x 18 pixels give 285 x 270 twips.
  const Picture picture = PictureFromText(path.toStdString());
  EXPECT_EQ(picture.NaturalWidth(), 285);
  EXPECT_EQ(picture.NaturalHeight(), 270);
  button_->SetPictureUp(picture);
  PropertyBag bag;
  button_->WriteProperties(bag);
  EXPECT_EQ(*bag.Find("PictureUp"), path.toStdString());
  // One made in code is embedded and reads back to the same image.
  const std::string embedded = *bag.Find("PictureDown");
  // rfind from position 0 checks that the text begins with "png:".
  EXPECT_EQ(embedded.rfind("png:", 0), 0u);
  EXPECT_TRUE(PictureFromText(embedded).SameAs(down_));
}

TEST(FontTextTest, RoundTripsAndRefusesBadTexts) {
  // The fields are family, size and weight, with optional flags after them. A size written in
  // pixels, like "16px", keeps that form.
  for (const char* text : {"Arial;9.75;700", "Liberation Sans;12;400;italic;underline", "Arial;16px;300;strikeout"}) {
    EXPECT_EQ(FontText(FontFromText(text)), text);
  }
  // Spaces around the fields are dropped.
  EXPECT_EQ(FontText(FontFromText(" Arial ; 10 ; 700 ")), "Arial;10;700");
  // The refused texts have missing fields, an empty family, a zero size or weight, an unknown
  // flag, or a number that is not numeric or has trailing characters.
  for (const char* bad : {"", "Arial", "Arial;10", ";10;400", "Arial;0;400", "Arial;10;0", "Arial;10;400;bold",
                          "Arial;x;400", "Arial;10;400x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FontFromText(bad), Error);
  }
}

}  // namespace
}  // namespace tw::test
