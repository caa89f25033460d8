#pragma once

#include <exception>
#include <utility>

namespace tw {

// The text shown when memory runs out.
inline constexpr const char* kOutOfMemoryText = "Memoria esaurita.";

// Shows the failure being handled in an information box: a tw::Error by its
// description, memory running out by kOutOfMemoryText, any other library
// exception by its what(). Only for use inside a catch handler.
void ShowCaughtFailure();

// The one error trap of the user's commands. Runs step; a failure it raises is
// shown in an information box and false returned, so that the command carries
// on or ends as it chooses. A failure must never leave a command: from a Qt
// event handler it would end the program.
template <typename Step>
bool Trapped(Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::exception&) {
    ShowCaughtFailure();
    return false;
  }
}

}  // namespace tw
