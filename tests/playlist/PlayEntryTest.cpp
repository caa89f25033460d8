/*
 * Tests PlayEntry, which plays the entry at the 1-based CurrentIndex. It returns -1 after loading
 * the entry's full path, setting the volume from the knob, playing and updating the window. It
 * returns 0 and shows one message box when any step fails. Window and engine fakes write to one
 * CallLog, so the expected logs pin down the exact call order. SetUp and TearDown reset the module
 * state, so each test starts from the same two entries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogs/MsgBox.h"
#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlayEntry.h"
#include "support/MsgBoxRecorder.h"

namespace tw::MdlCodice {
namespace {

using test::CallLog;
using test::FakePlaylistWindow;
using test::FakeSongEngine;

class PlayEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTests();
    // Set after the reset so the relative entry "sub/b.mid" resolves to "/lists/sub/b.mid".
    PlaylistFolder = "/lists/";
    AddEntry(window_, "/music/a.mid");
    AddEntry(window_, "sub/b.mid");
    log_.clear();
  }
  void TearDown() override { ResetForTests(); }

  CallLog log_;
  FakePlaylistWindow window_{log_};
  FakeSongEngine engine_{log_};
  MsgBoxRecorder boxes_;
};

TEST_F(PlayEntryTest, StartsTheEntryInOrderAndShowsIt) {
  CurrentIndex = 2;
  engine_.duration = 187;
  EXPECT_EQ(PlayEntry(window_, engine_), -1);
  // The engine is loaded, set and started before the window changes. SetVolume 55 comes from the
  // knob at 3180: (3180 − 1200) / (5400 − 1200 − 630) = 55.46 %. The duration of 187 s is 3 min 7
  // s, shown unpadded. The row is the index minus one.
  const CallLog expected{"LoadSong /lists/sub/b.mid",
                         "SetVolume 55",
                         "PlaySong",
                         "Timer1 on",
                         "SelectListRow 1",
                         "TxtFile /lists/sub/b.mid",
                         "GetDuration",
                         "TxtDurata 0:3:7",
                         "CmdStop 0",
                         "CmdPause 0",
                         "CmdPlay -1"};
  EXPECT_EQ(log_, expected);
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PlayEntryTest, AnAbsoluteEntryIgnoresThePlaylistFolder) {
  CurrentIndex = 1;
  EXPECT_EQ(PlayEntry(window_, engine_), -1);
  EXPECT_EQ(engine_.loaded, "/music/a.mid");
  EXPECT_EQ(window_.txtFile, "/music/a.mid");
  EXPECT_EQ(window_.selectedRow, 0);
}

TEST_F(PlayEntryTest, DurationsShowAsHoursMinutesSeconds) {
  struct Case {
    std::int32_t seconds;
    const char* text;
  };
  const Case cases[] = {{0, "0:0:0"}, {59, "0:0:59"}, {187, "0:3:7"}, {3600, "1:0:0"}, {3725, "1:2:5"}};
  CurrentIndex = 1;
  for (const Case& c : cases) {
    engine_.duration = c.seconds;
    PlayEntry(window_, engine_);
    EXPECT_EQ(window_.txtDurata, c.text) << c.seconds;
  }
}

TEST_F(PlayEntryTest, VolumeLevelsFromTheKnobsPlace) {
  struct Case {
    float knobLeft;
    int level;
  };
  // Track 1200 to 5400, knob 630 wide: 3000 is 50.42 %, taken to 50.
  const Case cases[] = {{1200, 0}, {4770, 100}, {3000, 50}, {3180, 55}};
  CurrentIndex = 1;
  for (const Case& c : cases) {
    window_.knobLeft = c.knobLeft;
    log_.clear();
    PlayEntry(window_, engine_);
    // LoadSong comes first, so the volume is the second call logged.
    EXPECT_EQ(log_.at(1), "SetVolume " + std::to_string(c.level)) << c.knobLeft;
  }
}

TEST_F(PlayEntryTest, LevelsRoundHalfToEven) {
  // 1/8 and 3/8 of a 800-twip track, times 100: 12.5 and 37.5.
  window_.trackX1 = 0;
  window_.knobWidth = 0;
  window_.trackX2 = 800;
  // 12.5 goes down to 12 and 37.5 up to 38, each to the even level. A knob width of 0 makes the
  // whole 800 the range.
  const std::pair<float, int> cases[] = {{100, 12}, {300, 38}};
  for (const auto& [left, level] : cases) {
    window_.knobLeft = left;
    EXPECT_EQ(VolumeLevelOf(window_), level) << left;
  }
}

TEST_F(PlayEntryTest, FailuresAreShownAndLeaveTheWindowAlone) {
  struct Case {
    const char* what;
    bool failLoad;
    float knobLeft;  // 900 lies left of the track
    CallLog engineCalls;
  };
  const Case cases[] = {
      {"a file that cannot be loaded", true, 3180, {"LoadSong /music/a.mid"}},
      {"a knob outside its track", false, 900, {"LoadSong /music/a.mid"}},
  };
  for (const Case& c : cases) {
    CurrentIndex = 1;
    engine_.failLoad = c.failLoad;
    window_.knobLeft = c.knobLeft;
    log_.clear();
    boxes_.Clear();
    EXPECT_EQ(PlayEntry(window_, engine_), 0) << c.what;
    // Only engine calls, no window change: no timer, row, texts or buttons.
    EXPECT_EQ(log_, c.engineCalls) << c.what;
    EXPECT_FALSE(window_.timer1);
    // -1 for CmdStop is the fake's Stopped state at start, so no button was touched.
    EXPECT_EQ(window_.values[2], -1);
    ASSERT_EQ(boxes_.Shown().size(), 1u) << c.what;
    EXPECT_EQ(boxes_.Shown()[0].Style, kVbInformation);
    EXPECT_EQ(boxes_.Shown()[0].Title, kAppTitle);
    EXPECT_FALSE(boxes_.Shown()[0].Text.empty());
  }
}

// Failures that are not the program's own errors: the library's, or memory
// that runs out while a very large song is read.
class ThrowingSongEngine : public FakeSongEngine {
 public:
  using FakeSongEngine::FakeSongEngine;
  std::function<void()> raise;
  void LoadSong(const std::string& fileName) override {
    // The base call logs and records the load before the foreign exception is thrown.
    FakeSongEngine::LoadSong(fileName);
    raise();
  }
};

TEST_F(PlayEntryTest, FailuresFromOutsideTheProgramAreShownToo) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* text;
  };
  const Case cases[] = {
      {"memory runs out", [] { throw std::bad_alloc(); }, "Memoria esaurita."},
      {"a library's failure", [] { throw std::runtime_error("libreria guasta"); }, "libreria guasta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThrowingSongEngine engine{log_};
    engine.raise = c.raise;
    CurrentIndex = 1;
    log_.clear();
    boxes_.Clear();
    // A std::bad_alloc is shown with a fixed text, and any other exception is shown with its own
    // message.
    EXPECT_EQ(PlayEntry(window_, engine), 0);
    EXPECT_EQ(log_, CallLog{"LoadSong /music/a.mid"});
    EXPECT_FALSE(window_.timer1);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].Text, c.text);
    EXPECT_EQ(boxes_.Shown()[0].Style, kVbInformation);
  }
}

TEST_F(PlayEntryTest, AnIndexOutsideTheListFailsWithoutLoading) {
  // Index 0 and an index past the two entries are both refused before anything loads.
  for (std::int16_t index : {0, 3}) {
    CurrentIndex = index;
    log_.clear();
    EXPECT_EQ(PlayEntry(window_, engine_), 0);
    EXPECT_TRUE(log_.empty()) << index;
  }
  // Elements left over from an emptied list are not entries any more.
  ClearEntries(window_);
  CurrentIndex = 1;
  // EntryCount is 0 after the clear, so index 1 is refused.
  EXPECT_EQ(PlayEntry(window_, engine_), 0);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tw::MdlCodice
