#include "app/window/CommandLineName.h"

namespace tw {

std::optional<std::string> CommandLineName(const std::string& commandLine) {
  // Trimming removes the space character only, as everywhere in the program.
  const std::size_t first = commandLine.find_first_not_of(' ');
  if (first == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t last = commandLine.find_last_not_of(' ');
  const std::size_t length = last - first + 1;
  if (length < 2) {
    return std::nullopt;
  }
  return commandLine.substr(first + 1, length - 2);
}

}  // namespace tw
