/*
 * Checks common-dialog support: ParseFileFilter splits a pipe-separated filter into labels with
 * pattern lists, and CmDlg's ShowOpen and ShowSave go through a replaceable file-dialog handler
 * that FileDialogAnswerer fills with queued answers. An answer becomes FileName unless it is
 * longer than MaxFileSize, and a cancel, including having no handler at all, empties FileName.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/dialogs/CmDlg.h"
#include "support/FileDialogAnswerer.h"

namespace tw {
namespace {

TEST(FileFilters, LabelsAndPatternsInTheirOrder) {
  struct Case {
    std::string filter;
    std::vector<FileFilter> expected;
  };
  // Labels and patterns alternate; a pattern field split at "; " gives several patterns, a label
  // with no pattern field gets "*", and an empty filter gives no filters at all.
  const Case cases[] = {
      {"Lista audio (*.m3u)|*.m3u|MIDI Files (*.mid; *.rmi)|*.mid; *.rmi|Tutti i file (*.*)|*.*",
       {{"Lista audio (*.m3u)", {"*.m3u"}},
        {"MIDI Files (*.mid; *.rmi)", {"*.mid", "*.rmi"}},
        {"Tutti i file (*.*)", {"*.*"}}}},
      {"Lista audio (*.m3u)|*.m3u", {{"Lista audio (*.m3u)", {"*.m3u"}}}},
      {"Only a label", {{"Only a label", {"*"}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<FileFilter> got = ParseFileFilter(c.filter);
    ASSERT_EQ(got.size(), c.expected.size()) << c.filter;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Label, c.expected[i].Label);
      EXPECT_EQ(got[i].Patterns, c.expected[i].Patterns) << c.filter;
    }
  }
}

TEST(CommonDialog, AnswersBecomeFileNameAndTooLongOnesAreRefused) {
  FileDialogAnswerer answerer;
  CmDlg dialog;
  // The limit is inclusive: the 10-byte answer below passes and the 11-byte one raises
  // kErrDialogAnswerTooLong.
  dialog.MaxFileSize = 10;
  dialog.FileName = "x";

  answerer.Answer("/a/b.mid");
  dialog.ShowOpen();
  EXPECT_EQ(dialog.FileName, "/a/b.mid");

  answerer.Answer("/a/b/c.mid");  // exactly 10 bytes
  dialog.ShowSave();
  EXPECT_EQ(dialog.FileName, "/a/b/c.mid");

  answerer.Answer("/a/b/cd.mid");
  try {
    dialog.ShowOpen();
    ADD_FAILURE() << "an answer of 11 bytes was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrDialogAnswerTooLong);
  }
  // A refused answer still clears FileName rather than keeping the previous value.
  EXPECT_EQ(dialog.FileName, "");

  dialog.FileName = "kept?";
  dialog.ShowOpen();  // no answer left: a cancel
  EXPECT_EQ(dialog.FileName, "");

  // The answerer logs every dialog shown, the refused and cancelled ones too, with the FileName
  // the dialog held when shown, so the fourth saw "kept?".
  ASSERT_EQ(answerer.Shown().size(), 4u);
  EXPECT_EQ(answerer.Shown()[1].Kind, FileDialogKind::Save);
  EXPECT_EQ(answerer.Shown()[3].FileName, "kept?");
}

TEST(CommonDialog, WithoutAHandlerEveryDialogIsCancelled) {
  // Keeping the previous handler and restoring it at the end leaves the handler in place for later
  // tests.
  const FileDialogHandler previous = SetFileDialogHandler(nullptr);
  CmDlg dialog;
  dialog.FileName = "/a.mid";
  dialog.ShowOpen();
  EXPECT_EQ(dialog.FileName, "");
  SetFileDialogHandler(previous);
}

}  // namespace
}  // namespace tw
