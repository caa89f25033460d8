/*
 * Takes the last "--soundfont" value out of args and leaves the other arguments in their order. An
 * empty value gives none.
 */
#include "app/desktop/SoundFontOption.h"

namespace tw {

namespace {

constexpr const char* kOption = "--soundfont";

}  // namespace

std::optional<std::string> TakeSoundFontOption(std::vector<std::string>& args) {
  const std::string withValue = std::string(kOption) + "=";
  std::optional<std::string> chosen;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kOption) {
      // A trailing "--soundfont" with nothing after it is dropped.
      if (i + 1 < args.size()) {
        chosen = args[++i];
      }
    } else if (args[i].rfind(withValue, 0) == 0) {
      chosen = args[i].substr(withValue.size());
    } else {
      rest.push_back(args[i]);
    }
  }
  args = std::move(rest);
  if (chosen && chosen->empty()) {
    chosen.reset();
  }
  return chosen;
}

}  // namespace tw
