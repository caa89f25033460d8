/*
 * Checks the process helpers and the message-box seam: how arguments are quoted and joined into
 * one command line, how the stored application path is trimmed, what InitProcess records from
 * argv, and how a MsgBoxRecorder captures boxes instead of showing them, with nested recorders
 * each seeing only the boxes shown while they are innermost.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/MsgBox.h"
#include "platform/process/Process.h"
#include "support/MsgBoxRecorder.h"

namespace tw {
namespace {

TEST(CommandLine, EachArgumentQuotedAndJoinedByOneSpace) {
  EXPECT_EQ(BuildCommandLine({}), "");
  EXPECT_EQ(BuildCommandLine({"x.mid"}), "\"x.mid\"");
  EXPECT_EQ(BuildCommandLine({"/music/a b.mid"}), "\"/music/a b.mid\"");
  // An empty argument still gets its pair of quotes, so the number of arguments survives the join.
  EXPECT_EQ(BuildCommandLine({"a", ""}), "\"a\" \"\"");
}

TEST(AppPath, DropsTrailingSeparators) {
  SetAppPath("/opt/tunewheel/");
  EXPECT_EQ(AppPath(), "/opt/tunewheel");
  SetAppPath("/");
  // A lone root separator is kept, since dropping it would leave an empty path.
  EXPECT_EQ(AppPath(), "/");
}

TEST(AppPath, InitProcessFindsTheRunningExecutable) {
  char arg0[] = "test";
  char arg1[] = "song.mid";
  char* argv[] = {arg0, arg1};
  InitProcess(2, argv);
  // argv[0] is the program itself and is left out; only song.mid appears, quoted.
  EXPECT_EQ(CommandLine(), "\"song.mid\"");
  ASSERT_FALSE(AppPath().empty());
  // The path found is absolute even though argv[0] was a bare name.
  EXPECT_EQ(AppPath().front(), '/');
}

TEST(MsgBoxSeam, RecorderSeesTextStyleAndDefaultTitle) {
  MsgBoxRecorder recorder;
  // Under the recorder no window appears and kVbOk comes back; with no title given, the default
  // title is recorded.
  EXPECT_EQ(MsgBox("Impossibile aprire il file a.mid.", kVbInformation), kVbOk);
  MsgBox("Evento non riconosciuto: 7", kVbInformation, "Informazione");
  ASSERT_EQ(recorder.Shown().size(), 2U);
  EXPECT_EQ(recorder.Shown()[0].Title, "Tunewheel");
  EXPECT_EQ(recorder.Shown()[0].Style, kVbInformation);
  EXPECT_EQ(recorder.Shown()[1].Title, "Informazione");
  EXPECT_EQ(recorder.Texts()[1], "Evento non riconosciuto: 7");
}

TEST(MsgBoxSeam, RecordersNestAndRestore) {
  MsgBoxRecorder outer;
  {
    MsgBoxRecorder inner;
    MsgBox("inner");
    EXPECT_EQ(inner.Shown().size(), 1U);
  }
  // Once the inner recorder is destroyed, boxes reach the outer one again, and the inner box never
  // reached it.
  MsgBox("outer");
  ASSERT_EQ(outer.Shown().size(), 1U);
  EXPECT_EQ(outer.Shown()[0].Text, "outer");
}

}  // namespace
}  // namespace tw
