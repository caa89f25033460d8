#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tw {

inline constexpr int kVbInformation = 64;  // information icon, one OK button
inline constexpr int kVbOk = 1;            // the answer of the OK button
inline constexpr const char* kAppTitle = "Tunewheel";

// What a message box was asked to show.
struct MsgBoxRequest {
  std::string Text;
  int Style = 0;
  std::string Title;  // already defaulted to the application's title
};

// Shows a modal message box and returns the button pressed. The box itself
// stands behind a seam: the GUI installs a real one, tests install a recorder.
// With no handler installed the request is written to stderr and OK answered,
// so that GUI-free tools never block.
int MsgBox(const std::string& text, int style = 0, const std::string& title = {});

using MsgBoxHandler = std::function<int(const MsgBoxRequest&)>;

// Installs a handler and returns the one it replaces.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

}  // namespace tw
