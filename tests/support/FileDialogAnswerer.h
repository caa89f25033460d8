#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/CmDlg.h"

namespace tw {

// Answers every dialog shown while it lives from a queue of prepared answers
// (a cancel once the queue is empty) and records what was asked.
class FileDialogAnswerer {
 public:
  FileDialogAnswerer();
  ~FileDialogAnswerer();
  FileDialogAnswerer(const FileDialogAnswerer&) = delete;
  FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;

  // The next dialog answers this text.
  void Answer(std::string text) { answers_.push_back(std::move(text)); }
  const std::vector<FileDialogRequest>& Shown() const noexcept { return shown_; }

  // Called while a dialog is "open", before it answers; lets a test act at that moment.
  std::function<void(const FileDialogRequest&)> OnShow;

 private:
  std::vector<FileDialogRequest> shown_;
  std::vector<std::string> answers_;
  FileDialogHandler previous_;
};

}  // namespace tw
