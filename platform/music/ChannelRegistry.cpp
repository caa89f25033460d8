/*
 * Hands out notification channels with ids counting up from 1. A channel with a receiver comes
 * from the Notifier, made on first need. One without a receiver is kept here so Find can still
 * return it by id.
 */
#include "platform/music/ChannelRegistry.h"

#include <algorithm>

#include "platform/music/Notifier.h"
#include "platform/music/NotifyChannel.h"

namespace tw {

ChannelRegistry::ChannelRegistry() = default;
ChannelRegistry::~ChannelRegistry() = default;

std::shared_ptr<NotifyChannel> ChannelRegistry::Open(DirectXEvent* receiver) {
  const std::int32_t id = nextId_++;
  if (receiver != nullptr) {
    if (!notifier_) {
      notifier_ = std::make_unique<Notifier>();
    }
    return notifier_->Open(id, receiver);
  }
  // Before adding, drops unattended channels that report Attached and are held only by this list.
  std::erase_if(unattended_,
                [](const std::shared_ptr<NotifyChannel>& c) { return c->Attached() && c.use_count() == 1; });
  auto channel = std::make_shared<NotifyChannel>(id, -1);
  unattended_.push_back(channel);
  return channel;
}

std::shared_ptr<NotifyChannel> ChannelRegistry::Find(std::int32_t id) const {
  if (notifier_) {
    if (auto channel = notifier_->Find(id)) {
      return channel;
    }
  }
  for (const auto& c : unattended_) {
    if (c->Id() == id) {
      return c;
    }
  }
  return nullptr;
}

}  // namespace tw
