/*
 * Runs the info tool named by TW_INFO_TOOL through a shell pipe and checks the one JSON line it
 * prints per file. It also checks the exit status. RunInfo gathers all of standard output and
 * decodes the pclose status. The test expects 0 when every file reads and 1 when any file fails,
 * with the failing file's line carrying an error text.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TestData.h"

namespace tw::test {
namespace {

struct ToolRun {
  std::string output;
  int exitCode = -1;
};

ToolRun RunInfo(const std::string& arguments) {
  ToolRun run;
  // The arguments go through the shell unchanged, so callers wrap each path in single quotes.
  const std::string command = std::string(TW_INFO_TOOL) + " " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return run;
  }
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  // A tool ended by a signal reports -1, the same as a run that could not be started.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TunewheelInfo, OneLinePerFileAndExitCodeOneWhenAnyFails) {
  const std::string good = MidiTestFile("test-c-major-scale.mid");
  const std::string bad = MidiTestFile("test-not-a-midi-file.mid");
  const ToolRun ok = RunInfo("'" + good + "'");
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.output,
            "{\"file\": \"" + good +
                "\", \"format\": 0, \"tracks\": 1, \"division\": 96, \"events\": 29, \"first_bpm\": 120.0, "
                "\"tempo_changes\": 0, \"length_ticks\": 6144, \"duration_s\": 4.0, \"warnings\": 0}\n");

  const ToolRun mixed = RunInfo("'" + bad + "' '" + good + "'");
  EXPECT_EQ(mixed.exitCode, 1);
  const std::string firstLine = mixed.output.substr(0, mixed.output.find('\n'));
  EXPECT_EQ(firstLine, "{\"file\": \"" + bad + "\", \"error\": \"" + bad + " non è un file musicale\"}");
  // One failing file does not stop the others: the good file's line, with its length, still
  // appears.
  EXPECT_NE(mixed.output.find("\"length_ticks\": 6144"), std::string::npos);
}

}  // namespace
}  // namespace tw::test
