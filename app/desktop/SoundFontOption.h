#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw {

// The command line's SoundFont for this run: "--soundfont FILE" or
// "--soundfont=FILE", anywhere among the arguments. The option and its file
// are taken out of args, so that what is left names songs only; the last one
// given wins. An option without its file is taken out and names none.
std::optional<std::string> TakeSoundFontOption(std::vector<std::string>& args);

}  // namespace tw
