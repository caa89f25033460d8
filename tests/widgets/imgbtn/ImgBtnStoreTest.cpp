/*
 * Checks how the image button saves its settings to a PropertyBag and reads them back, also
 * through the design-data text format. Writing keeps a fixed key order, leaves out values equal to
 * their defaults and ends with the _extentx and _extenty sizes; reading matches keys in any case,
 * resets absent keys to their defaults and raises PropertyChanged only for the three pictures.
 * Unreadable values must throw Error and leave the button as it was, pictures from files are
 * stored by path and others embedded as png text, and FontText and FontFromText must round-trip
 * the family;size;weight form.
 */
#include <QImage>
#include <QTemporaryDir>

#include "common/Error.h"
#include "tests/widgets/imgbtn/ImgBtnFixture.h"
#include "widgets/imgbtn/DesignData.h"
#include "widgets/imgbtn/FontText.h"
#include "widgets/imgbtn/PropertyBag.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

class ImgBtnStoreTest : public ImgBtnFixture {
 protected:
  // The settings of the player window's Play button.
  void LikeCmdPlay(ImgBtn& b) {
    // Colour, font, back style, tool tip and stroke type all differ from their defaults, so each
    // gets its own entry when written.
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

  Strings keys;
  for (const auto& entry : bag.Entries()) {
    keys.push_back(entry.Key);
  }
  // No Stretch, Gradino, TextPosition, Value, MousePointer or Enabled: they hold
  // their defaults. MouseIcon is always there.
  EXPECT_EQ(keys, (Strings{"PictureUp", "PictureDown", "PictureDisabled", "Caption", "TextColor", "Font",
                           "BackColor", "BackStyle", "StrokeType", "MouseIcon", "ToolTip", "_extentx",
                           "_extenty"}));
  // MouseIcon is written even when empty, as an empty text.
  EXPECT_EQ(*bag.Find("MouseIcon"), "");
  // _extentx is the button's width in twips.
  EXPECT_EQ(*bag.Find("_extentx"), "735");
  // Font text is family, point size and weight joined by semicolons; bold is weight 700.
  EXPECT_EQ(*bag.Find("Font"), "Arial;9.75;700");
  EXPECT_EQ(*bag.Find("TextColor"), "16777215");

  // Through the design-data text, with every key spelled in lower case.
  DesignData data;
  PropertyBag& lower = data.Add("CmdPlay");
  for (const auto& entry : bag.Entries()) {
    // Keys go in lower case to show that reading matches them regardless of case.
    lower.Set(QString::fromStdString(entry.Key).toLower().toStdString(), entry.Value);
  }
  // Formatting then parsing must give back a DesignData, not an error, still holding the CmdPlay
  // entry.
  const auto parsed = ParseDesignData(FormatDesignData(data));
  ASSERT_TRUE(std::holds_alternative<DesignData>(parsed));
  const PropertyBag* read = std::get<DesignData>(parsed).Find("CmdPlay");
  ASSERT_NE(read, nullptr);

  ImgBtn copy(window_.get());
  // Non-default values for keys the bag lacks, so reading must put back their defaults: Gradino
  // 50, Stretch -1, Enabled -1.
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
  // 285 twips is the 19-pixel width of up_ at 15 twips per pixel.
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
  // Value 0 on a toggle shows PictureUp once reading ends.
  EXPECT_TRUE(copy.Image1().CurrentPicture().SameAs(up_));

  // Writing the copy gives the same settings.
  PropertyBag again;
  copy.WriteProperties(again);
  for (const auto& entry : bag.Entries()) {
    // Extents follow each button's own size and are skipped; the "(none)" default makes a key
    // missing from the second write fail the comparison.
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
    ImgBtn b(window_.get());
    b.ReadProperties(bag);
    // Value and Enabled decide the picture together: when disabled, PictureDisabled shows whatever
    // Value was stored.
    EXPECT_TRUE(b.Image1().CurrentPicture().SameAs(*c.shown));
  }
}

TEST_F(ImgBtnStoreTest, SettingsWithoutPictureUpClearTheBuiltInPicture) {
  ImgBtn b(window_.get());
  ASSERT_FALSE(b.PictureUp().IsEmpty());
  // Even an empty bag clears PictureUp, so the built-in picture does not survive a read.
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
    bag.Set("Caption", "Changed");
    bag.Set(c.key, c.text);
    // Caption is set before the bad key in each bag yet must stay unchanged, so a failing read may
    // apply none of its values, not even those read before the error.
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

  const Picture picture = PictureFromText(path.toStdString());
  // 19 x 18 pixels give 285 x 270 twips.
  EXPECT_EQ(picture.NaturalWidth(), 285);
  EXPECT_EQ(picture.NaturalHeight(), 270);
  button_->SetPictureUp(picture);
  PropertyBag bag;
  button_->WriteProperties(bag);
  // Loaded from a file, the picture is stored as the file's path.
  EXPECT_EQ(*bag.Find("PictureUp"), path.toStdString());
  // One made in code is embedded and reads back to the same image.
  const std::string embedded = *bag.Find("PictureDown");
  // Embedded text starts with "png:" and must decode to the same image as down_.
  EXPECT_EQ(embedded.rfind("png:", 0), 0u);
  EXPECT_TRUE(PictureFromText(embedded).SameAs(down_));
}

TEST(FontTextTest, RoundTripsAndRefusesBadTexts) {
  for (const char* text :
       {"Arial;9.75;700", "Liberation Sans;12;400;italic;underline", "Arial;16px;300;strikeout"}) {
    EXPECT_EQ(FontText(FontFromText(text)), text);
  }
  // Spaces around each field are trimmed and the text is written back without them.
  EXPECT_EQ(FontText(FontFromText(" Arial ; 10 ; 700 ")), "Arial;10;700");
  for (const char* bad : {"", "Arial", "Arial;10", ";10;400", "Arial;0;400", "Arial;10;0",
                          "Arial;10;400;bold", "Arial;x;400", "Arial;10;400x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FontFromText(bad), Error);
  }
}

}  // namespace
}  // namespace tw::test
