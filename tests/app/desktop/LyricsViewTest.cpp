#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/desktop/LyricsView.h"
#include "app/desktop/MprisAdaptors.h"
#include "app/window/LyricsWindow.h"
#include "playlist/MdlCodice.h"
#include "support/ScopedEnv.h"
#include "tests/app/desktop/DesktopFixture.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw::test {
namespace {

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lets the event loop run until the condition holds, for at most two seconds.
bool WaitFor(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(2000);
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qSleep(5);
  }
  return true;
}

// A configuration folder of the test's own, set before the desktop pieces
// read it.
class ConfigHome {
 public:
  ConfigHome() : env_("XDG_CONFIG_HOME", dir_.path().toStdString()) {}
  std::string StateFile() const { return dir_.path().toStdString() + "/tunewheel/lyrics-window.ini"; }

 private:
  QTemporaryDir dir_;
  ScopedEnv env_;
};

class LyricsViewTest : public ActiveDesktopTest {
 public:
  void SetUp() override {
    ActiveDesktopTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    view = control->findChild<LyricsView*>();
    ASSERT_NE(view, nullptr);
  }

  // "Twin kle twin kle" then "lit tle star", a piece every half second at
  // 120 bpm (768 ticks), the first at 0.5 s.
  std::string SungSong(const std::string& name) {
    const char* pieces[] = {"Twin", "kle ", "twin", "kle", "lit", "tle ", "star"};
    std::vector<LyricSyllable> words;
    for (int i = 0; i < 7; ++i) {
      words.push_back(LyricSyllable{768 * (i + 1), pieces[i], i == 0 || i == 4, false});
    }
    const std::string path = "/songs/" + name;
    fake.AddSong(path, 20 * kTicksPerSecondAt120);
    fake.SetSongWords(path, words);
    MdlCodice::AddEntry(*window, path);
    return path;
  }

  LyricsWindow& Lyrics() const { return view->Window(); }
  std::string Shown() const {
    return Lyrics().SungText().toStdString() + "|" + Lyrics().RestText().toStdString() + " / " +
           Lyrics().NextText().toStdString();
  }
  void PressToggle() { QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier); }

  ConfigHome config;  // constructed before SetUp installs the desktop
  LyricsView* view = nullptr;
};

TEST_F(LyricsViewTest, CtrlTOpensAndClosesTheWindowAndKeepsTheChoice) {
  EXPECT_FALSE(Lyrics().isVisible());
  PressToggle();
  ASSERT_TRUE(Lyrics().isVisible());
  EXPECT_TRUE(Lyrics().isWindow()) << "a window of its own, not a part of the player's";
  EXPECT_GT(Lyrics().geometry().top(), window->frameGeometry().bottom())
      << "below the player, covering nothing";
  EXPECT_EQ(ReadRaw(config.StateFile()), "Open=1\n");
  EXPECT_EQ(Lyrics().MessageText().toStdString(), "Nessun brano.");
  PressToggle();
  EXPECT_FALSE(Lyrics().isVisible());
  EXPECT_EQ(ReadRaw(config.StateFile()), "Open=0\n");
  EXPECT_NE(window->accessibleDescription().indexOf(QStringLiteral("Ctrl+T")), -1);

  // Its own close button closes it for the next run too.
  PressToggle();
  ASSERT_TRUE(Lyrics().isVisible());
  Lyrics().close();
  EXPECT_EQ(ReadRaw(config.StateFile()), "Open=0\n");
}

TEST_F(LyricsViewTest, TheSungPartFollowsPlayPauseSeekAndTheNextSong) {
  SungSong("twinkle.kar");
  MakeList({"plain.mid"});
  PressToggle();
  ClickRow(0);
  Click(window->CmdPlay);
  ASSERT_EQ(State(), "Playing");
  ASSERT_TRUE(WaitFor([&] { return view->TimerRunning(); }));
  EXPECT_EQ(Shown(), "|Twinkle twinkle / little star") << "before the first piece";

  fake.Advance(768 * 2 + 100);  // just past the second piece
  ASSERT_TRUE(WaitFor([&] { return Lyrics().SungText() == "Twinkle "; })) << Shown();
  EXPECT_EQ(Shown(), "Twinkle |twinkle / little star");

  fake.Advance(768 * 3);  // past the fifth: the second line
  ASSERT_TRUE(WaitFor([&] { return Lyrics().SungText() == "lit"; })) << Shown();
  EXPECT_EQ(Shown(), "lit|tle star / ");

  // Paused the timer stops, and the words stay where the song stopped.
  Click(window->CmdPause);
  ASSERT_EQ(State(), "Paused");
  ASSERT_TRUE(WaitFor([&] { return !view->TimerRunning(); }));
  EXPECT_EQ(Shown(), "lit|tle star / ");

  // A seek while paused moves the words to the point the song resumes from.
  control->SetPositionUs(1'600'000);  // past the third piece (1.5 s)
  ASSERT_TRUE(WaitFor([&] { return Lyrics().SungText() == "Twinkle twin"; })) << Shown();

  // The next song has no words: the window says so.
  control->Next();
  ASSERT_TRUE(WaitFor([&] { return Lyrics().MessageText() == "Questo brano non ha testo."; }))
      << Lyrics().MessageText().toStdString();

  // Closed, nothing runs whatever plays.
  PressToggle();
  EXPECT_FALSE(view->TimerRunning());
}

TEST_F(LyricsViewTest, TheDesktopSeesTheWholeText) {
  SungSong("twinkle.kar");
  ClickRow(0);
  Click(window->CmdPlay);
  ASSERT_EQ(State(), "Playing");
  QObject object;
  MprisPlayer mpris(&object, *control);
  ASSERT_TRUE(WaitFor([&] { return mpris.Metadata().contains(QStringLiteral("xesam:asText")); }));
  EXPECT_EQ(mpris.Metadata().value(QStringLiteral("xesam:asText")).toString().toStdString(),
            "Twinkle twinkle\nlittle star");
}

TEST(LyricPlace, IsTheLineOfTheLastPieceSung) {
  const std::vector<LyricLine> lines{{0, 3, false}, {3, 2, false}};
  const std::vector<double> seconds{1.0, 2.0, 3.0, 4.0, 5.0};
  struct Case {
    double position;
    LyricPlace place;
  };
  const Case cases[] = {{0.0, {0, 0}}, {0.999, {0, 0}}, {1.0, {0, 1}}, {2.5, {0, 2}},
                        {3.9, {0, 3}}, {4.0, {1, 1}},   {9.0, {1, 2}}, {-1.0, {0, 0}}};
  for (const Case& c : cases) {
    const LyricPlace got = LyricPlaceAt(lines, seconds, c.position);
    EXPECT_EQ(got.Line, c.place.Line) << c.position;
    EXPECT_EQ(got.Sung, c.place.Sung) << c.position;
  }
}

// The words' timer aims at the next piece: the first one sung strictly after
// the position, and none once the last has been sung or no song is loaded.
TEST(LyricsWindowTest, TheNextPieceIsTheFirstSungAfterThePosition) {
  LyricsWindow lyrics;
  lyrics.SetWords({{768, "Twin", true, false}, {1536, "kle", false, false}, {2304, "star", false, false}},
                  {0.5, 1.0, 1.5});
  const struct {
    double position;
    std::optional<double> next;
  } cases[] = {{-1.0, 0.5}, {0.0, 0.5},          {0.5, 1.0},         {0.999, 1.0},
               {1.2, 1.5},  {1.5, std::nullopt}, {9.0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(lyrics.NextPieceAfter(c.position), c.next);
  }
  lyrics.Clear();
  EXPECT_EQ(lyrics.NextPieceAfter(0.0), std::nullopt);
}

std::vector<std::tuple<std::size_t, std::size_t, bool>> Shape(const std::vector<LyricLine>& lines) {
  std::vector<std::tuple<std::size_t, std::size_t, bool>> out;
  for (const LyricLine& l : lines) {
    out.emplace_back(l.First, l.Count, l.NewParagraph);
  }
  return out;
}

// Lines cut to a width of ten characters, each character one unit wide.
TEST(FitLyricLines, CutsLongLinesByWidthAndUnbrokenWordsAtPauses) {
  using Lines = std::vector<std::tuple<std::size_t, std::size_t, bool>>;
  const auto characters = [](const std::string& text) { return static_cast<int>(text.size()); };
  struct Case {
    const char* what;
    std::vector<LyricSyllable> words;
    std::vector<double> seconds;
    Lines lines;
  };
  const auto word = [](const char* text, bool line = false, bool paragraph = false) {
    return LyricSyllable{0, text, line || paragraph, paragraph};
  };
  const Case cases[] = {
      {"one word a piece, no break: as many as fit",
       {word("aa ", true), word("aa "), word("aa "), word("aa "), word("aa "), word("aa "), word("aa ")},
       {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0},
       {{0, 3, false}, {3, 3, false}, {6, 1, false}}},
      {"the spaces a line ends with take no room",
       {word("abcd ", true), word("efghi "), word("j")},
       {0.0, 0.5, 1.0},
       {{0, 2, false}, {2, 1, false}}},
      {"no break: a pause starts a line",
       {word("a ", true), word("b "), word("c "), word("d")},
       {0.0, 0.5, 2.5, 3.0},
       {{0, 2, false}, {2, 2, false}}},
      {"a silence just short of a pause is none",
       {word("a ", true), word("b ")},
       {0.0, 1.9},
       {{0, 2, false}}},
      {"the file's own breaks are kept, and pauses then ignored",
       {word("a ", true), word("b "), word("c", true)},
       {0.0, 5.0, 6.0},
       {{0, 2, false}, {2, 1, false}}},
      {"a piece wider than the window stands alone",
       {word("x ", true), word("abcdefghijkl"), word("y")},
       {0.0, 0.5, 1.0},
       {{0, 1, false}, {1, 1, false}, {2, 1, false}}},
      {"a cut paragraph is a paragraph once",
       {word("aa ", true), word("bbbb ", false, true), word("cccc "), word("dddd")},
       {0.0, 0.5, 1.0, 1.5},
       {{0, 1, false}, {1, 2, true}, {3, 1, false}}},
      {"no words", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shape(FitLyricLines(c.words, c.seconds, characters, 10)), c.lines);
  }
}

// A song that sings one word every half second with no break at all: at
// every moment the word being sung is on the sung line, which fits the
// window, and the next words follow below.
TEST(LyricsWindowTest, TheSungWordIsAlwaysOnScreen) {
  constexpr int kWords = 120;
  std::vector<LyricSyllable> words;
  std::vector<double> seconds;
  for (int i = 0; i < kWords; ++i) {
    words.push_back({i * 384, "parola" + std::to_string(i) + " ", i == 0, false});
    seconds.push_back(i * 0.5);
  }
  LyricsWindow lyrics;
  lyrics.resize(520, 150);
  lyrics.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lyrics));
  lyrics.SetWords(words, seconds);
  const auto* line = lyrics.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(line, nullptr);
  for (const int width : {520, 300}) {
    lyrics.resize(width, 150);
    QCoreApplication::processEvents();
    for (const double position : {0.0, 4.5, 10.8, 17.1, 23.4, 40.0, 59.5}) {
      SCOPED_TRACE(std::to_string(width) + " px at " + std::to_string(position) + " s");
      lyrics.ShowAt(position);
      const auto sung = static_cast<int>(position / 0.5);
      const QString expected = QStringLiteral("parola%1 ").arg(sung);
      EXPECT_TRUE(lyrics.SungText().endsWith(expected)) << lyrics.SungText().toStdString();
      const QString shown = (lyrics.SungText() + lyrics.RestText()).trimmed();
      EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(shown), width - 32);
      if (sung + 1 < kWords && !lyrics.RestText().isEmpty()) {
        EXPECT_TRUE(lyrics.RestText().startsWith(QStringLiteral("parola%1 ").arg(sung + 1)));
      } else if (sung + 1 < kWords) {
        EXPECT_TRUE(lyrics.NextText().startsWith(QStringLiteral("parola%1 ").arg(sung + 1)));
      }
    }
  }
}

}  // namespace
}  // namespace tw::test
