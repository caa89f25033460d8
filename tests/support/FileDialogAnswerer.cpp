/*
 * Swaps in a file dialog handler that records each request and hands out queued answers; the
 * destructor puts back the handler it replaced.
 */
#include "support/FileDialogAnswerer.h"

#include <utility>

namespace tw {

FileDialogAnswerer::FileDialogAnswerer() {
  previous_ = SetFileDialogHandler([this](const FileDialogRequest& request) {
    shown_.push_back(request);
    if (OnShow) {
      OnShow(request);
    }
    if (answers_.empty()) {
      return std::string();
    }
    // Oldest answer first, in the order Answer queued them.
    std::string answer = std::move(answers_.front());
    answers_.erase(answers_.begin());
    return answer;
  });
}

FileDialogAnswerer::~FileDialogAnswerer() { SetFileDialogHandler(std::move(previous_)); }

}  // namespace tw
