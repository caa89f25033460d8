#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/MusicPlatform.h"

namespace tw {

class Notifier;
class NotifyChannel;

// The notification channels of one root, shared with its performances; GUI
// thread only. The Notifier is made by the first CreateEvent that names a
// receiver; a channel without a receiver (a tool without a window) only
// gives its id, and its signals go nowhere.
class ChannelRegistry {
 public:
  ChannelRegistry();
  ~ChannelRegistry();
  std::shared_ptr<NotifyChannel> Open(DirectXEvent* receiver);
  std::shared_ptr<NotifyChannel> Find(std::int32_t id) const;

 private:
  std::int32_t nextId_ = 1;
  std::unique_ptr<Notifier> notifier_;
  std::vector<std::shared_ptr<NotifyChannel>> unattended_;
};

}  // namespace tw
