/*
 * Holds the command line's text, the argument list and the executable's folder in function-local
 * statics, filled by InitProcess from main()'s arguments or by the setters directly. SetArguments
 * keeps the list and its rebuilt text together, while SetCommandLine replaces only the text and
 * empties the list.
 */
#include "platform/process/Process.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tw {

namespace {
std::string& CommandLineStore() {
  static std::string text;
  return text;
}
std::vector<std::string>& ArgumentsStore() {
  static std::vector<std::string> args;
  return args;
}
std::string& AppPathStore() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string BuildCommandLine(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    if (!text.empty()) {
      text += ' ';
    }
    text += '"';
    text += arg;
    text += '"';
  }
  return text;
}

void SetCommandLine(std::string text) {
  CommandLineStore() = std::move(text);
  ArgumentsStore().clear();
}
const std::string& CommandLine() { return CommandLineStore(); }

void SetArguments(std::vector<std::string> args) {
  CommandLineStore() = BuildCommandLine(args);
  ArgumentsStore() = std::move(args);
}
const std::vector<std::string>& Arguments() { return ArgumentsStore(); }

void SetAppPath(std::string folder) {
  // Trailing slashes go but a lone "/" stays: "/usr/bin//" becomes "/usr/bin".
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  AppPathStore() = std::move(folder);
}
const std::string& AppPath() { return AppPathStore(); }

void InitProcess(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's name, not an argument.
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  SetArguments(std::move(args));

  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When both lookups fail, or argc is 0, exe stays empty and the recorded folder is empty.
  if (ec && argc > 0) {
    exe = std::filesystem::absolute(argv[0], ec);
  }
  SetAppPath(exe.parent_path().string());
}

}  // namespace tw
