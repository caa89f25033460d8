#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/MsgBox.h"
#include "platform/process/Process.h"

namespace tw {
namespace {

TEST(CommandLine, EachArgumentQuotedAndJoinedByOneSpace) {
  EXPECT_EQ(BuildCommandLine({}), "");
  EXPECT_EQ(BuildCommandLine({"x.mid"}), "\"x.mid\"");
  EXPECT_EQ(BuildCommandLine({"/music/a b.mid"}), "\"/music/a b.mid\"");
  EXPECT_EQ(BuildCommandLine({"a", ""}), "\"a\" \"\"");
}

TEST(AppPath, DropsTrailingSeparators) {
  SetAppPath("/opt/tunewheel/");
  EXPECT_EQ(AppPath(), "/opt/tunewheel");
  SetAppPath("/");
  EXPECT_EQ(AppPath(), "/");
}

// main()'s arguments as the program records them: each argument on its own,
// the rebuilt text, and the folder the running executable lies in (the tests'
// build folder, not the folder the test runs from).
TEST(AppPath, InitProcessFindsTheRunningExecutable) {
  char arg0[] = "test";
  char arg1[] = "song.mid";
  char arg2[] = "/music/a b.mid";
  char arg3[] = "";
  char* argv[] = {arg0, arg1, arg2, arg3};
  InitProcess(4, argv);
  EXPECT_EQ(CommandLine(), "\"song.mid\" \"/music/a b.mid\" \"\"");
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"song.mid", "/music/a b.mid", ""}));
  EXPECT_EQ(AppPath(), TW_TEST_EXE_DIR);

  // Setting the text alone forgets the separate arguments.
  SetCommandLine("\"other.mid\"");
  EXPECT_EQ(CommandLine(), "\"other.mid\"");
  EXPECT_TRUE(Arguments().empty());
  SetCommandLine("");
}

// The message box seam: the box installed gets the text, the style and the
// title (the application's when none is given), and its answer is returned.
TEST(MsgBoxSeam, TheInstalledBoxGetsTheRequestAndAnswers) {
  std::vector<MsgBoxRequest> asked;
  const MsgBoxHandler before = SetMsgBoxHandler([&](const MsgBoxRequest& request) {
    asked.push_back(request);
    return 7;
  });
  EXPECT_EQ(MsgBox("Impossibile aprire il file a.mid.", kVbInformation), 7);
  EXPECT_EQ(MsgBox("Evento non riconosciuto: 7", 0, "Informazione"), 7);
  SetMsgBoxHandler(before);
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0].Text, "Impossibile aprire il file a.mid.");
  EXPECT_EQ(asked[0].Style, 64);
  EXPECT_EQ(asked[0].Title, "Tunewheel");
  EXPECT_EQ(asked[1].Text, "Evento non riconosciuto: 7");
  EXPECT_EQ(asked[1].Style, 0);
  EXPECT_EQ(asked[1].Title, "Informazione");
}

// Without a box installed (the tools), the request goes to stderr and OK is
// the answer, so nothing waits for a user.
TEST(MsgBoxSeam, WithoutABoxTheTextGoesToStderrAndOkIsAnswered) {
  const MsgBoxHandler before = SetMsgBoxHandler({});
  ::testing::internal::CaptureStderr();
  const int answer = MsgBox("Impossibile trovare il file x.mid.", kVbInformation);
  const std::string said = ::testing::internal::GetCapturedStderr();
  SetMsgBoxHandler(before);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(said, "Tunewheel: Impossibile trovare il file x.mid.\n");
}

// Installing gives back the box it replaces, so boxes nest; a box may replace
// itself while it is open and still finishes its own answer.
TEST(MsgBoxSeam, InstallingReturnsTheReplacedBoxEvenFromInsideABox) {
  std::vector<std::string> seen;
  const MsgBoxHandler outer = [&](const MsgBoxRequest& r) {
    seen.push_back("outer:" + r.Text);
    return 1;
  };
  const MsgBoxHandler before = SetMsgBoxHandler(outer);
  MsgBoxHandler replaced = SetMsgBoxHandler([&](const MsgBoxRequest& r) {
    seen.push_back("inner:" + r.Text);
    SetMsgBoxHandler(outer);  // the box takes itself away while it runs
    return 2;
  });
  EXPECT_EQ(MsgBox("one"), 2);
  EXPECT_EQ(MsgBox("two"), 1);
  SetMsgBoxHandler(before);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner:one", "outer:two"}));
  ASSERT_TRUE(static_cast<bool>(replaced));
  EXPECT_EQ(replaced(MsgBoxRequest{"three", 0, "T"}), 1);  // what installing the inner box gave back
  EXPECT_EQ(seen.back(), "outer:three");
}

}  // namespace
}  // namespace tw
