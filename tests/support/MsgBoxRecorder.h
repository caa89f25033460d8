#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/MsgBox.h"

namespace tw {

// Records every box shown while it lives and answers each with OK at once.
class MsgBoxRecorder {
 public:
  MsgBoxRecorder();
  ~MsgBoxRecorder();
  MsgBoxRecorder(const MsgBoxRecorder&) = delete;
  MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

  const std::vector<MsgBoxRequest>& Shown() const noexcept { return shown_; }
  std::vector<std::string> Texts() const;
  void Clear() { shown_.clear(); }

  // Called while a box is "open", before it answers; lets a test act at that moment.
  std::function<void(const MsgBoxRequest&)> OnShow;

 private:
  std::vector<MsgBoxRequest> shown_;
  MsgBoxHandler previous_;
};

}  // namespace tw
