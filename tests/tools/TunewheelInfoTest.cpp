/*
 * Runs the TW_INFO_TOOL binary through the shell and checks its output: one JSON line per file, in
 * argument order, exit code 1 if any file fails, and UTF-8 even for names that are not.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TempFolder.h"
#include "support/TestData.h"
#include "support/ToolRun.h"

namespace tw::test {
namespace {

// Paths are not quoted here; each caller wraps them in single quotes for the shell.
ToolRun RunInfo(const std::string& arguments) {
  const std::string command = std::string(TW_INFO_TOOL) + " " + arguments;
  return RunTool(command);
}

TEST(TunewheelInfo, OneLinePerFileAndExitCodeOneWhenAnyFails) {
  const std::string good = MidiTestFile("test-c-major-scale.mid");
  const std::string bad = MidiTestFile("test-not-a-midi-file.mid");
  const ToolRun ok = RunInfo("'" + good + "'");
  EXPECT_EQ(ok.exitCode, 0);
  // 6144 ticks are 8 quarters at 768 a quarter; at 120 bpm, 0.5 s each, that is 4.0 s.
  EXPECT_EQ(ok.output,
            "{\"file\": \"" + good +
                "\", \"format\": 0, \"tracks\": 1, \"division\": 96, \"events\": 29, \"first_bpm\": 120.0, "
                "\"tempo_changes\": 0, \"length_ticks\": 6144, \"duration_s\": 4.0, \"warnings\": 0}\n");

  const ToolRun mixed = RunInfo("'" + bad + "' '" + good + "'");
  EXPECT_EQ(mixed.exitCode, 1);
  // The failing file is named first, so its error leads; the good file's line must still follow,
  // so a failure does not stop the run.
  const std::string firstLine = mixed.output.substr(0, mixed.output.find('\n'));
  EXPECT_EQ(firstLine, "{\"file\": \"" + bad + "\", \"error\": \"" + bad + " non è un file musicale\"}");
  EXPECT_NE(mixed.output.find("\"length_ticks\": 6144"), std::string::npos);
}

// Names that are no UTF-8 are printed as the player shows them, in the file's
// field and inside the reason alike, so that every line is UTF-8.
TEST(TunewheelInfo, NamesThatAreNoUtf8AreReadAsTheWindowShowsThem) {
  const TempFolder folder;
  const std::string notMusic = folder.File("caf\xe9.mid");
  WriteRaw(notMusic, "no music here");
  // Not created: this name tests the not-found message.
  const std::string missing = folder.File("\x93via\x94.mid");
  const ToolRun run = RunInfo("'" + notMusic + "' '" + missing + "'");
  EXPECT_EQ(run.exitCode, 1);
  const std::string shownFolder = folder.Path();  // ASCII: the same bytes shown
  // \xE9 shows as é and 0x93/0x94 as curly quotes, as in JsonString's cases.
  const std::string cafe = shownFolder + "/caf\xC3\xA9.mid";
  const std::string quoted = shownFolder + "/\xE2\x80\x9Cvia\xE2\x80\x9D.mid";
  EXPECT_EQ(run.output, "{\"file\": \"" + cafe + "\", \"error\": \"" + cafe +
                            " non \xC3\xA8 un file musicale\"}\n" + "{\"file\": \"" + quoted +
                            "\", \"error\": \"Impossibile trovare il file " + quoted + ".\"}\n");
}

}  // namespace
}  // namespace tw::test
