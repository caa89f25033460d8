#pragma once

#include <string>
#include <vector>

namespace tw {

// The process as the program sees it: the command line's text and the
// executable's folder. main() records them once, before anything reads them;
// tests may set them as they like.

// Rebuilds the command line's text from the arguments after the program's
// name: each in double quotes, joined by one space. A file manager or a shell
// that passes one file name so gives "name", which the window unwraps.
std::string BuildCommandLine(const std::vector<std::string>& args);

// Setting the text alone (as tests do) forgets the separate arguments.
void SetCommandLine(std::string text);
const std::string& CommandLine();

// The arguments after the program's name, one by one, and the text rebuilt
// from them. The window reads several names from here: the rebuilt text
// joins them into one name, which only serves a single argument.
void SetArguments(std::vector<std::string> args);
const std::vector<std::string>& Arguments();

// The executable's folder, without a trailing "/" (as "/usr/bin").
void SetAppPath(std::string folder);
const std::string& AppPath();

// Records both from main()'s arguments; the folder comes from /proc/self/exe,
// falling back to argv[0]'s folder.
void InitProcess(int argc, char** argv);

}  // namespace tw
