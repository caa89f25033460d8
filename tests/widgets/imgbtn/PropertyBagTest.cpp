/*
 * Checks the PropertyBag that holds a control's settings as ordered key and text pairs. Keys match
 * regardless of case, writing a value equal to its default removes the entry, and typed reads
 * parse decimal, hex and signed colour forms within the width asked for. Bad text throws Error
 * with kErrInvalidArgument and names the key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/Error.h"
#include "widgets/imgbtn/PropertyBag.h"

namespace tw {
namespace {

TEST(PropertyBagTest, KeysMatchRegardlessOfCaseAndKeepTheirFirstSpellingAndPlace) {
  PropertyBag bag;
  bag.Set("PictureUp", "a");
  bag.Set("Caption", "b");
  // A key differing only in case replaces the value but keeps the first spelling and place.
  bag.Set("pictureup", "c");
  ASSERT_EQ(bag.Entries().size(), 2u);
  EXPECT_EQ(bag.Entries()[0].Key, "PictureUp");
  EXPECT_EQ(bag.Entries()[0].Value, "c");
  ASSERT_NE(bag.Find("PICTUREUP"), nullptr);
  EXPECT_EQ(*bag.Find("PICTUREUP"), "c");
  EXPECT_EQ(bag.Find("PictureUpX"), nullptr);
  // Remove matches in any case and returns false once nothing is left to remove.
  EXPECT_TRUE(bag.Remove("CAPTION"));
  EXPECT_FALSE(bag.Has("Caption"));
  EXPECT_FALSE(bag.Remove("Caption"));
}

TEST(PropertyBagTest, AValueEqualToItsDefaultLeavesNoEntryAndReadsBackAsTheDefault) {
  PropertyBag bag;
  // Write helpers take the value and its default; a value other than the default is stored.
  bag.WriteInt("Gradino", 60, 50);
  EXPECT_EQ(bag.ReadInt16("gradino", 50), 60);
  // Writing the default again removes the older entry.
  bag.WriteInt("Gradino", 50, 50);
  EXPECT_FALSE(bag.Has("Gradino"));
  EXPECT_EQ(bag.ReadInt16("Gradino", 50), 50);

  bag.WriteBool("Stretch", -1, -1);
  bag.WriteBool("Value", 1, 0);  // any non-zero value is true, stored as -1
  bag.WriteColor("TextColor", 0x80000012u, 0x80000012u);
  bag.WriteColor("BackColor", 8421504u, 0x8000000Fu);
  bag.WriteString("Caption", "", "");
  // Stretch, TextColor and Caption equal their defaults and leave no entry; only Value and
  // BackColor remain, in write order.
  ASSERT_EQ(bag.Entries().size(), 2u);
  EXPECT_EQ(bag.Entries()[0].Key, "Value");
  EXPECT_EQ(bag.Entries()[0].Value, "-1");
  EXPECT_EQ(bag.Entries()[1].Value, "8421504");
  EXPECT_EQ(bag.ReadBool("stretch", -1), -1);
  EXPECT_EQ(bag.ReadColor("textcolor", 0x80000012u), 0x80000012u);
  EXPECT_EQ(bag.ReadString("caption", ""), "");
}

struct NumberCase {
  const char* text;
  std::function<std::int64_t(const PropertyBag&)> read;
  std::int64_t expected;
};

TEST(PropertyBagTest, ReadsNumbersInTheirStoredForms) {
  // "&H808080" is hex for 8421504; 2147483663 is 0x80000000 + 15; -2147483630 read as unsigned is
  // 4294967296 - 2147483630 = 2147483666 = 0x80000012. ReadBool turns any non-zero into -1.
  const NumberCase cases[] = {
      {"50", [](const PropertyBag& b) { return b.ReadInt16("k", 0); }, 50},
      {" -32768 ", [](const PropertyBag& b) { return b.ReadInt16("k", 0); }, -32768},
      {"&H808080", [](const PropertyBag& b) { return b.ReadColor("k", 0); }, 8421504},
      {"0x80000012", [](const PropertyBag& b) { return b.ReadColor("k", 0); }, 0x80000012},
      {"2147483663", [](const PropertyBag& b) { return b.ReadColor("k", 0); }, 0x8000000F},
      // A signed 32-bit colour names the same system colour.
      {"-2147483630", [](const PropertyBag& b) { return b.ReadColor("k", 0); }, 0x80000012},
      {"-2147483648", [](const PropertyBag& b) { return b.ReadInt32("k", 0); }, -2147483648LL},
      {"1", [](const PropertyBag& b) { return b.ReadBool("k", 0); }, -1},
      {"0", [](const PropertyBag& b) { return b.ReadBool("k", -1); }, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    PropertyBag bag;
    // Stored under "K" but read as "k", so every read goes through case matching.
    bag.Set("K", c.text);
    EXPECT_EQ(c.read(bag), c.expected);
  }
}

TEST(PropertyBagTest, RefusesTextThatIsNotANumberOfTheAskedWidth) {
  // Each text fails for its width: 32768 is one past the Int16 maximum, 2147483648 one past Int32,
  // 4294967296 one past an unsigned 32-bit colour; empty text, a doubled sign, trailing letters
  // and decimals are not integers.
  const NumberCase cases[] = {
      {"", [](const PropertyBag& b) { return b.ReadInt16("Gradino", 0); }, 0},
      {"abc", [](const PropertyBag& b) { return b.ReadInt16("Gradino", 0); }, 0},
      {"5x", [](const PropertyBag& b) { return b.ReadInt32("Gradino", 0); }, 0},
      {"--5", [](const PropertyBag& b) { return b.ReadInt32("Gradino", 0); }, 0},
      {"32768", [](const PropertyBag& b) { return b.ReadInt16("Gradino", 0); }, 0},
      {"2147483648", [](const PropertyBag& b) { return b.ReadInt32("Gradino", 0); }, 0},
      {"4294967296", [](const PropertyBag& b) { return b.ReadColor("Gradino", 0); }, 0},
      {"99999999999999999999999", [](const PropertyBag& b) { return b.ReadBool("Gradino", 0); }, 0},
      {"1.5", [](const PropertyBag& b) { return b.ReadInt16("Gradino", 0); }, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    PropertyBag bag;
    // Stored as "gradino" but read as "Gradino": the error text must contain the spelling asked
    // for.
    bag.Set("gradino", c.text);
    try {
      c.read(bag);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrInvalidArgument);
      EXPECT_NE(e.Description().find("Gradino"), std::string::npos) << e.Description();
    }
  }
}

TEST(PropertyBagTest, LengthsRoundTripAsShortTexts) {
  PropertyBag bag;
  // A whole length is written without a decimal point, and 7.5 is written as "7.5".
  bag.WriteSingle("_extentx", 735);
  bag.WriteSingle("_extenty", 7.5f);
  EXPECT_EQ(*bag.Find("_extentx"), "735");
  EXPECT_EQ(*bag.Find("_extenty"), "7.5");
  EXPECT_EQ(bag.ReadSingle("_EXTENTY", 0), 7.5f);
  // A missing key reads as the given default, while text that is not a number throws.
  EXPECT_EQ(bag.ReadSingle("missing", 12), 12);
  bag.Set("_extentx", "wide");
  EXPECT_THROW(bag.ReadSingle("_extentx", 0), Error);
}

}  // namespace
}  // namespace tw
