#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "VersionRecord.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "platform/files/Files.h"
#include "platform/process/Process.h"
#include "settings/PlayerSettings.h"
#include "settings/PlayerSettingsTarget.h"
#include "support/OrdinaryUser.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace tw {
namespace {

// clang-tidy 14 sees no use of a literal operator (the "..."_b strings
// below use it): NOLINTNEXTLINE(misc-unused-using-decls)
using test::operator""_b;
using test::kVersionRecord;
using test::ReadRaw;
using test::TempFolder;
using test::WriteRaw;

// The window as the settings see it: its designed start-up state, and a log of
// what was set, in order.
class FakeWindow : public PlayerSettingsTarget {
 public:
  float top = 1200;
  float left = 2400;
  std::int16_t loop = kTrue;
  float knob = 900;
  bool refuseTop = false;
  std::vector<std::string> log;

  float FormTop() const override { return top; }
  float FormLeft() const override { return left; }
  std::int16_t LoopValue() const override { return loop; }
  float VolumeKnobLeft() const override { return knob; }
  void SetFormTop(float value) override {
    log.emplace_back("Top");
    if (refuseTop) {
      RaiseOverflow();
    }
    top = value;
  }
  void SetFormLeft(float value) override {
    log.emplace_back("Left");
    left = value;
  }
  void SetLoopValue(std::int16_t value) override {
    log.emplace_back("Loop");
    loop = value;
  }
  void SetVolumeKnobLeft(float value) override {
    log.emplace_back("Volume");
    knob = value;
  }
};

// A whole saved file: the version record, then the four records in their
// order, each value as the file holds it.
std::string Records(const std::string& records) { return kVersionRecord + records; }

class PlayerSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every path out of loading and saving closes the file.
    EXPECT_EQ(FreeFile(), 1);
  }
  TempFolder folder_;
  std::string path_ = folder_.File("Tunewheel.UIF.ini");
};

TEST_F(PlayerSettingsTest, FirstStartCreatesTheVersionRecordAndSetsNothing) {
  FakeWindow window;
  LoadSettingsFrom(path_, window);
  EXPECT_EQ(ReadRaw(path_), kVersionRecord);
  EXPECT_TRUE(window.log.empty());
}

TEST_F(PlayerSettingsTest, SaveThenLoadRestoresTheFourSettings) {
  FakeWindow moved;
  moved.top = 4335;
  moved.left = -1500;  // off the screen: restored as it is
  moved.loop = kFalse;
  moved.knob = 1234.5f;
  SaveSettingsTo(path_, moved);
  EXPECT_EQ(ReadRaw(path_), Records("Form.Top = 4335\0Form.Left = -1500\0LoopMode = 0\0Volume = 1234.5\0"_b));

  FakeWindow restarted;
  LoadSettingsFrom(path_, restarted);
  EXPECT_EQ(restarted.top, 4335);
  EXPECT_EQ(restarted.left, -1500);
  EXPECT_EQ(restarted.loop, kFalse);
  EXPECT_EQ(restarted.knob, 1234.5f);
  EXPECT_EQ(restarted.log, (std::vector<std::string>{"Top", "Left", "Loop", "Volume"}));
}

TEST_F(PlayerSettingsTest, LoopPressedIsWrittenAsMinusOne) {
  FakeWindow window;
  SaveSettingsTo(path_, window);
  EXPECT_NE(ReadRaw(path_).find("LoopMode = \x2D\x31\0"_b), std::string::npos);
}

TEST_F(PlayerSettingsTest, AShorterSaveLeavesNothingOfTheOlderFile) {
  FakeWindow window;
  window.top = 12345;
  window.left = 6789;
  window.knob = 1000.25f;
  SaveSettingsTo(path_, window);
  window.top = 5;
  window.left = 6;
  window.knob = 7;
  SaveSettingsTo(path_, window);
  EXPECT_EQ(ReadRaw(path_), Records("Form.Top = 5\0Form.Left = 6\0LoopMode = -1\0Volume = 7\0"_b));
}

// Files written by hand or damaged. Each case starts from the designed state
// (top 1200, left 2400, loop pressed, knob 900).
TEST_F(PlayerSettingsTest, LoadingFilesOfEveryShape) {
  struct Case {
    const char* what;
    std::string bytes;
    float top;
    float left;
    std::int16_t loop;
    float knob;
  };
  const std::vector<Case> cases = {
      {"no volume record", "Form.Top = 10\0Form.Left = 20\0LoopMode = 0\0"_b, 10, 20, kFalse, 900},
      {"a repeated key, the last wins", "Volume = 100\0Volume = 200\0"_b, 1200, 2400, kTrue, 200},
      {"keys differing in letter case", "form.top = 1\0FORM.LEFT = 2\0loopmode = 0\0volume = 3\0"_b, 1200,
       2400, kTrue, 900},
      {"other keys and the version", "UIF - Versione = 1.0\0Other = 5\0[Main]\0Volume = 5\0"_b, 1200, 2400,
       kTrue, 5},
      {"values that do not convert", "Form.Top = abc\0Form.Left = \0LoopMode = maybe\0Volume = 1x\0"_b, 1200,
       2400, kTrue, 900},
      // A record without a value does not take the previous record's value.
      {"a key without a value", "Form.Top = 77\0Volume\0Form.Left\0"_b, 77, 2400, kTrue, 900},
      {"a counted value",
       "Volume = \x01"
       "3\0"
       "450Form.Top = 8\0"_b,
       8, 2400, kTrue, 450},
      {"a value cut short", "Form.Top = 3"_b, 3, 2400, kTrue, 900},
      {"a huge length",
       "Volume = \x01"
       "99999999999\0Form.Top = 4\0"_b,
       4, 2400, kTrue, 900},
  };
  for (const Case& c : cases) {
    WriteRaw(path_, c.bytes);
    FakeWindow window;
    LoadSettingsFrom(path_, window);
    EXPECT_EQ(window.top, c.top) << c.what;
    EXPECT_EQ(window.left, c.left) << c.what;
    EXPECT_EQ(window.loop, c.loop) << c.what;
    EXPECT_EQ(window.knob, c.knob) << c.what;
    // Loading never writes into an existing file.
    EXPECT_EQ(ReadRaw(path_), c.bytes) << c.what;
  }
}

// The loop record as a number or a word. Each case starts from the opposite
// of what it should give, so a record that is read wrongly or not at all shows.
TEST_F(PlayerSettingsTest, TheLoopRecordAsANumberOrAWord) {
  struct Case {
    const char* value;
    std::int16_t before;
    std::int16_t after;
    bool applied;  // false: the value does not convert and nothing is set
  };
  const Case cases[] = {
      {"5", kFalse, kTrue, true},       {"-1", kFalse, kTrue, true},    {"1", kFalse, kTrue, true},
      {"0", kTrue, kFalse, true},       {"0.0", kTrue, kFalse, true},   {"Vero", kFalse, kTrue, true},
      {"TRUE", kFalse, kTrue, true},    {"Falso", kTrue, kFalse, true}, {"false", kTrue, kFalse, true},
      {"maybe", kFalse, kFalse, false}, {"maybe", kTrue, kTrue, false}, {"", kTrue, kTrue, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("LoopMode = ") + c.value);
    WriteRaw(path_, std::string("LoopMode = ") + c.value + '\0');
    FakeWindow window;
    window.loop = c.before;
    LoadSettingsFrom(path_, window);
    EXPECT_EQ(window.loop, c.after);
    EXPECT_EQ(window.log, c.applied ? std::vector<std::string>{"Loop"} : std::vector<std::string>{});
  }
}

TEST_F(PlayerSettingsTest, ASettingTheWindowRefusesLeavesTheOthers) {
  WriteRaw(path_, "Form.Top = 1e30\0Form.Left = 5\0Volume = 6\0"_b);
  FakeWindow window;
  window.refuseTop = true;
  LoadSettingsFrom(path_, window);
  EXPECT_EQ(window.top, 1200);
  EXPECT_EQ(window.left, 5);
  EXPECT_EQ(window.knob, 6);
}

TEST_F(PlayerSettingsTest, AFileThatCannotBeOpenedIsNeitherReadNorWritten) {
  const std::string nowhere = folder_.File("missing/Tunewheel.UIF.ini");
  FakeWindow window;
  LoadSettingsFrom(nowhere, window);
  SaveSettingsTo(nowhere, window);
  EXPECT_TRUE(window.log.empty());
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing")));
  // A folder where the file should be: it cannot be deleted or opened.
  std::filesystem::create_directory(path_);
  LoadSettingsFrom(path_, window);
  SaveSettingsTo(path_, window);
  EXPECT_TRUE(window.log.empty());
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// Its owner made the file read-only to keep these settings. It cannot be
// opened for reading and writing, so nothing is set from it, and it is never
// deleted and written anew, although its folder would allow that. The
// superuser, whom the system lets write such a file, is held to it as well;
// the second round runs as an ordinary user, whom the system itself refuses.
TEST_F(PlayerSettingsTest, AReadOnlyFileIsNeitherAppliedNorReplaced) {
  ::chmod(folder_.Path().c_str(), 0777);
  const std::string pinned = Records("Form.Top = 300\0Form.Left = 400\0LoopMode = 0\0Volume = 500\0"_b);
  for (const bool ordinaryUser : {false, true}) {
    SCOPED_TRACE(ordinaryUser ? "as an ordinary user" : "as the user running the tests");
    std::filesystem::remove(path_);
    WriteRaw(path_, pinned);
    ::chmod(path_.c_str(), 0444);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    std::optional<test::OrdinaryUser> user;
    if (ordinaryUser) {
      user.emplace();
      if (!user->Ready()) {
        GTEST_SKIP() << "the superuser cannot act as an ordinary user here";
      }
    }
    FakeWindow window;
    LoadSettingsFrom(path_, window);
    EXPECT_TRUE(window.log.empty());
    window.top = 9000;
    window.loop = kTrue;
    SaveSettingsTo(path_, window);
    user.reset();
    EXPECT_EQ(ReadRaw(path_), pinned);
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was deleted and made anew";
    EXPECT_EQ(after.st_mode & 07777, 0444u);
  }
}

TEST_F(PlayerSettingsTest, TheFileLivesBesideTheExecutable) {
  SetAppPath(folder_.Path());
  FakeWindow window;
  window.knob = 321;
  SaveSettings(window);
  EXPECT_EQ(ReadRaw(path_), Records("Form.Top = 1200\0Form.Left = 2400\0LoopMode = -1\0Volume = 321\0"_b));
  FakeWindow restarted;
  LoadSettings(restarted);
  EXPECT_EQ(restarted.knob, 321);
}

TEST_F(PlayerSettingsTest, AnInstalledCopyKeepsItsFileInTheUserConfigurationFolder) {
  const std::string configHome = folder_.File("config");
  const test::ScopedEnv xdg("XDG_CONFIG_HOME", configHome);
  SetAppPath(folder_.File("not-there"));

  EXPECT_EQ(SettingsFilePath(), configHome + "/tunewheel/Tunewheel.UIF.ini");
  EXPECT_TRUE(std::filesystem::is_directory(configHome + "/tunewheel"));
  FakeWindow window;
  window.top = 99;
  SaveSettings(window);
  EXPECT_EQ(ReadRaw(configHome + "/tunewheel/Tunewheel.UIF.ini"),
            Records("Form.Top = 99\0Form.Left = 2400\0LoopMode = -1\0Volume = 900\0"_b));
  FakeWindow restarted;
  LoadSettings(restarted);
  EXPECT_EQ(restarted.top, 99);
}

TEST_F(PlayerSettingsTest, ChoosingTheFolder) {
  const std::string app = folder_.Path();
  const std::string missing = folder_.File("missing");
  struct Case {
    std::string appFolder;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {app, "/cfg", "/home/u", app},
      {missing, "/cfg", "/home/u", "/cfg/tunewheel"},
      {missing, "/cfg/", "/home/u", "/cfg/tunewheel"},
      {missing, std::nullopt, "/home/u", "/home/u/.config/tunewheel"},
      {missing, "", "/home/u", "/home/u/.config/tunewheel"},
      {missing, "relative/cfg", "/home/u", "/home/u/.config/tunewheel"},
      {missing, std::nullopt, std::nullopt, ""},
      {"", std::nullopt, "/home/u", "/home/u/.config/tunewheel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSettingsFolder(c.appFolder, c.xdg, c.home), c.folder)
        << c.appFolder << " " << c.xdg.value_or("(unset)");
  }
}

// Permission bits do not bind the superuser, so this case needs an ordinary user.
TEST_F(PlayerSettingsTest, AReadOnlyExecutableFolderIsPassedOver) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not bind the superuser";
  }
  const std::string readOnly = folder_.File("ro");
  std::filesystem::create_directory(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  EXPECT_EQ(ChooseSettingsFolder(readOnly, "/cfg", std::nullopt), "/cfg/tunewheel");
  ::chmod(readOnly.c_str(), 0755);
}

}  // namespace
}  // namespace tw
