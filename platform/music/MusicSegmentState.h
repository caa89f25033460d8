#pragma once

#include <cstdint>
#include <memory>

#include "engine/MusicPlatform.h"
#include "platform/music/Player.h"

namespace tw {

class MusicSegmentState final : public DirectMusicSegmentState {
 public:
  explicit MusicSegmentState(std::shared_ptr<Instance> instance) : instance_(std::move(instance)) {}
  std::int32_t GetStartTime() override { return instance_->startMusicTime; }
  const Instance* Get() const noexcept { return instance_.get(); }

 private:
  // startMusicTime is set before the state is handed out and never changes.
  std::shared_ptr<Instance> instance_;
};

}  // namespace tw
