#pragma once

#include <optional>
#include <string>

namespace tw {

// The file named on the command line: the whole text trimmed of spaces, then
// its first and last characters dropped, whatever they are (a name passed in
// double quotes loses its quotes). The command line is always one name.
// nullopt when there is nothing to open: an empty text, or one character
// alone, which has no two ends to drop and so names no file.
// "\"\"" gives an empty name, which asks with the Open dialog.
std::optional<std::string> CommandLineName(const std::string& commandLine);

}  // namespace tw
