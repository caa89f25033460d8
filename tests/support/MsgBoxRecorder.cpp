/*
 * Swaps in a message box handler that records each request and answers kVbOk; the destructor
 * restores the replaced one.
 */
#include "support/MsgBoxRecorder.h"

namespace tw {

MsgBoxRecorder::MsgBoxRecorder() {
  previous_ = SetMsgBoxHandler([this](const MsgBoxRequest& request) {
    shown_.push_back(request);
    if (OnShow) {
      OnShow(request);
    }
    return kVbOk;
  });
}

MsgBoxRecorder::~MsgBoxRecorder() { SetMsgBoxHandler(std::move(previous_)); }

// Each box's text alone, in the order shown.
std::vector<std::string> MsgBoxRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const MsgBoxRequest& r : shown_) {
    texts.push_back(r.Text);
  }
  return texts;
}

}  // namespace tw
