// A list of three real songs played on the real music platform, driven by
// its manual clock: each song's end reaches the window as a queued
// notification and the next entry starts by itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/window/FrmPlayer.h"
#include "common/Numeric.h"
#include "engine/MdlDirectX7.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/Platform.h"
#include "playlist/MdlCodice.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestData.h"
#include "tests/app/window/ShownPlayer.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw::test {
namespace {

// Three short songs, each told apart by its path, and their lengths.
const std::vector<std::string> kSongs = {MidiTestFile("test-control-7d-omni-mode-on.mid"),
                                         MidiTestFile("test-sysex-7e-09-01-gm1-enable.mid"),
                                         MidiTestFile("test-gm2-doggy-79-01-7b.mid")};
const std::vector<double> kSeconds = {0.5, 0.5, 1.5};

struct EndToEndCase {
  const char* name;
  bool loop;
  std::vector<int> played;  // the songs started, as indexes of kSongs
  const char* finalState;
};
void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }

class EndToEndTest : public ::testing::TestWithParam<EndToEndCase> {
 protected:
  void SetUp() override {
    host = CreateOfflineSynth("");
    MdlDirectX7::ResetForTests();
    MdlDirectX7::SetDirectXFactory([h = host] { return CreateDirectX7(h); });
    ShowPlayer(window);
  }
  void TearDown() override { ClosePlayer(window); }

  // Moves the manual clock on in small blocks, letting the queued
  // notifications and the timer reach the window between them, until done()
  // or `seconds` of music have passed.
  template <typename Done>
  void Run(double seconds, Done done) {
    constexpr int kBlock = 512;
    std::vector<float> left(kBlock), right(kBlock);
    const auto blocks = static_cast<int>(seconds * host->SampleRate() / kBlock);
    for (int i = 0; i < blocks && !done(); ++i) {
      host->Render(left.data(), right.data(), kBlock);
      QApplication::processEvents();
    }
  }

  std::string State() const {
    if (window->CmdStop->Value() == kTrue) return "Stopped";
    if (window->CmdPlay->Value() == kTrue) return "Playing";
    return "other";
  }

  std::shared_ptr<SynthHost> host;
  std::unique_ptr<FrmPlayer> window;
  MsgBoxRecorder boxes;
};

TEST_P(EndToEndTest, TheListPlaysThroughByItself) {
  const EndToEndCase& c = GetParam();
  for (const std::string& song : kSongs) {
    MdlCodice::AddEntry(*window, song);
  }
  window->CmdLoop->SetValue(c.loop ? kTrue : kFalse);
  std::vector<int> played;
  std::vector<double> startedAt;  // seconds of the manual clock
  QObject::connect(window->TxtFile, &QLineEdit::textChanged, window.get(), [&](const QString& text) {
    for (std::size_t i = 0; i < kSongs.size(); ++i) {
      if (text.toStdString() == kSongs[i]) {
        played.push_back(static_cast<int>(i));
        startedAt.push_back(static_cast<double>(host->Frame()) / host->SampleRate());
      }
    }
  });

  const QPoint row0 = window->LstFiles->visualItemRect(window->LstFiles->item(0)).center();
  QTest::mouseClick(window->LstFiles->viewport(), Qt::LeftButton, {}, row0);
  QTest::mouseDClick(window->LstFiles->viewport(), Qt::LeftButton, {}, row0);
  QTest::mouseRelease(window->LstFiles->viewport(), Qt::LeftButton, {}, row0);
  ASSERT_EQ(State(), "Playing");

  // One pass takes 2.5 s of music.
  Run(10.0, [&] { return played.size() >= c.played.size() && State() == c.finalState; });
  if (!c.loop) {
    Run(1.0, [] { return false; });  // and nothing else starts by itself
  }
  EXPECT_EQ(played, c.played);
  // The window moves on to each song as the one before it ends: never later
  // than a few blocks of audio, and at most a tenth of a second ahead of the
  // last frame, the lead with which an end is told so that the next song can
  // begin at that very frame.
  double ends = startedAt.empty() ? 0.0 : startedAt[0];
  for (std::size_t i = 1; i < startedAt.size() && i < played.size(); ++i) {
    ends += kSeconds[static_cast<std::size_t>(played[i - 1])];
    EXPECT_GE(startedAt[i], ends - 0.1 - 0.02) << "song " << i;
    EXPECT_LE(startedAt[i], ends + 0.05) << "song " << i;
    RecordProperty("start" + std::to_string(i), std::to_string(startedAt[i]));
  }
  EXPECT_EQ(State(), c.finalState);
  EXPECT_EQ(window->Timer1->isActive(), c.finalState == std::string("Playing"));
  EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().Text;
  EXPECT_EQ(window->LstFiles->currentRow(), c.played.back());
}

INSTANTIATE_TEST_SUITE_P(
    Transport, EndToEndTest,
    ::testing::Values(EndToEndCase{"LoopOffStopsAfterTheLast", false, {0, 1, 2}, "Stopped"},
                      EndToEndCase{"LoopOnWrapsToTheFirst", true, {0, 1, 2, 0}, "Playing"}),
    [](const auto& p) { return std::string(p.param.name); });

// The first song ends while the box that says the second cannot be loaded is
// open; once the user closes it the third starts, and the first song's end,
// handled after that, must leave it playing.
class ChosenSongEndToEndTest : public EndToEndTest {};

TEST_P(ChosenSongEndToEndTest, AnEarlierSongsEndLeavesTheChosenSongPlaying) {
  const bool loop = GetParam().loop;
  const std::string missing = MidiTestFile("no-such-song.mid");
  for (const std::string& song : {kSongs[0], missing, kSongs[2]}) {
    MdlCodice::AddEntry(*window, song);
  }
  window->CmdLoop->SetValue(loop ? kTrue : kFalse);
  QWidget* viewport = window->LstFiles->viewport();
  const QPoint row0 = window->LstFiles->visualItemRect(window->LstFiles->item(0)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, row0);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, row0);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, row0);
  ASSERT_EQ(window->TxtFile->text().toStdString(), kSongs[0]);

  QTest::mouseClick(viewport, Qt::LeftButton, {},
                    window->LstFiles->visualItemRect(window->LstFiles->item(1)).center());
  boxes.OnShow = [&](const MsgBoxRequest&) {
    boxes.OnShow = nullptr;
    Run(kSeconds[0] + 0.5, [] { return false; });  // the first song ends meanwhile
  };
  QTest::mouseClick(window->CmdPlay, Qt::LeftButton, {}, window->CmdPlay->rect().center());
  ASSERT_EQ(boxes.Shown().size(), 1U);
  Run(0.5, [] { return false; });

  EXPECT_EQ(window->TxtFile->text().toStdString(), kSongs[2]);
  EXPECT_EQ(State(), "Playing");
  EXPECT_EQ(MdlCodice::CurrentIndex, 3);
}

INSTANTIATE_TEST_SUITE_P(Transport, ChosenSongEndToEndTest,
                         ::testing::Values(EndToEndCase{"LoopOff", false, {}, "Playing"},
                                           EndToEndCase{"LoopOn", true, {}, "Playing"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tw::test
