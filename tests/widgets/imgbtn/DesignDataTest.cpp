/*
 * Checks the design-data text format: parsing named instances of key and value pairs, formatting
 * that parses back to the same data, and errors for malformed text. A parse yields either a
 * DesignData or an Error, and Parsed unwraps the DesignData for the tests.
 */
#include <gtest/gtest.h>

#include "widgets/imgbtn/DesignData.h"

namespace tw {
namespace {

// On an error this records a test failure and returns a static empty DesignData, so the caller's
// size assertion stops the test instead of std::get throwing.
const DesignData& Parsed(const DesignDataOrError& result) {
  if (const Error* error = std::get_if<Error>(&result)) {
    ADD_FAILURE() << error->Description();
    static const DesignData none;
    return none;
  }
  return std::get<DesignData>(result);
}

TEST(DesignDataTest, ReadsSeveralInstancesWithCommentsQuotesAndCrLf) {
  // Comments start with '#'. Line ends may be CRLF or LF, spaces around keys and values are
  // trimmed, and quoted values take backslash escapes.
  const auto result = ParseDesignData(
      "# the transport band\r\n"
      "[CmdPlay]\r\n"
      "  pictureup = :/images/play_up.png  \r\n"
      "caption=Play\r\n"
      "stroketype = 1\r\n"
      "\r\n"
      "[CmdStop]\n"
      "caption = \"  a \\\"b\\\" \\\\ c\\n\"\n"
      "mouseicon =\n"
      "tooltip = x = y\n");
  const DesignData& data = Parsed(result);
  ASSERT_EQ(data.Instances().size(), 2u);
  const PropertyBag* play = data.Find("CmdPlay");
  ASSERT_NE(play, nullptr);
  // The file spells the key "pictureup", so key lookup ignores case, and the trailing spaces of
  // the value are gone.
  EXPECT_EQ(play->Read("PictureUp", ""), ":/images/play_up.png");
  EXPECT_EQ(play->Read("Caption", ""), "Play");
  const PropertyBag* stop = data.Find("CmdStop");
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->Read("Caption", ""), "  a \"b\" \\ c\n");
  // An empty value still counts as present, so Read returns "" and not the fallback.
  ASSERT_TRUE(stop->Has("MouseIcon"));
  EXPECT_EQ(stop->Read("MouseIcon", "x"), "");
  // The line is split at its first '=', so the rest of the value may hold more.
  EXPECT_EQ(stop->Read("ToolTip", ""), "x = y");
  // Instance names are exact.
  EXPECT_EQ(data.Find("cmdplay"), nullptr);
}

TEST(DesignDataTest, FormatReadsBackToTheSameInstancesKeysAndValues) {
  DesignData data;
  PropertyBag& a = data.Add("CmdOpen");
  a.Set("Caption", "Open");
  a.Set("MouseIcon", "");
  // These values need quoting when written: the padding spaces, the quotes, the backslash, CR LF
  // and the tab.
  a.Set("ToolTip", " padded ");
  a.Set("PictureDown", "\"quoted\" and \\ back\r\nslash\t");
  a.Set("Font", "Arial;9.75;700");
  data.Add("CmdAdd").Set("Caption", "Aggiungi \xC3\xA0");
  // An instance with no keys must also come back.
  data.Add("Empty");

  const std::string text = FormatDesignData(data);
  const auto result = ParseDesignData(text);
  const DesignData& back = Parsed(result);
  ASSERT_EQ(back.Instances().size(), data.Instances().size()) << text;
  // The comparison goes by index, so instances and keys must keep their order.
  for (std::size_t i = 0; i < data.Instances().size(); ++i) {
    const auto& want = data.Instances()[i];
    const auto& got = back.Instances()[i];
    EXPECT_EQ(got.Name, want.Name);
    ASSERT_EQ(got.Bag.Entries().size(), want.Bag.Entries().size()) << text;
    for (std::size_t j = 0; j < want.Bag.Entries().size(); ++j) {
      EXPECT_EQ(got.Bag.Entries()[j].Key, want.Bag.Entries()[j].Key);
      EXPECT_EQ(got.Bag.Entries()[j].Value, want.Bag.Entries()[j].Value) << text;
    }
  }
  // Plain values stay readable, unquoted.
  EXPECT_NE(text.find("Caption = Open\n"), std::string::npos) << text;
}

TEST(DesignDataTest, RefusesMalformedTextNamingTheLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"caption = x\n", "riga 1"},                    // key before any instance
      {"[A]\ncaption\n", "riga 2"},                   // no '='
      {"[A]\n = x\n", "riga 2"},                      // empty key
      {"[A\n", "riga 1"},                             // unclosed name
      {"[ ]\n", "riga 1"},                            // empty name
      {"[A]\n[B]\n[A]\n", "riga 3"},                  // instance twice
      {"[A]\nCaption = a\ncaption = b\n", "riga 3"},  // key twice, any case
      {"[A]\ncaption = \"open\n", "riga 2"},          // quote not closed
      {"[A]\ncaption = \"a\" b\n", "riga 2"},         // text after the quote
      {"[A]\n\n\ncaption = \"a\\q\"\n", "riga 4"},    // unknown escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = ParseDesignData(c.text);
    const Error* error = std::get_if<Error>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Number(), kErrInvalidArgument);
    // The description must begin with the text in `where`, which names the line.
    EXPECT_EQ(error->Description().rfind(c.where, 0), 0u) << error->Description();
  }
}

}  // namespace
}  // namespace tw
