#include "platform/music/Notifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/Error.h"
#include "engine/MusicPlatform.h"

namespace tw {

void NotifyChannel::Signal() noexcept {
  if (wakeFd_ < 0) {
    return;  // a channel without a receiver
  }
  pending_.fetch_add(1, std::memory_order_acq_rel);
  const std::uint64_t one = 1;
  // A full eventfd counter (2^64 - 2 wakes) cannot happen; a failed write only
  // delays delivery to the next signal.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

Notifier::Notifier() {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    throw Error(kErrPlatform,
                std::string("Impossibile creare il canale delle notifiche: ") + std::strerror(errno));
  }
  socket_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
  QObject::connect(socket_, &QSocketNotifier::activated, this, [this] { Deliver(); });
}

Notifier::~Notifier() {
  delete socket_;
  ::close(wakeFd_);
}

std::shared_ptr<NotifyChannel> Notifier::Open(std::int32_t id, DirectXEvent* receiver) {
  // A channel is closed once the performances that used it are gone and its
  // signals were all posted: every stop opens a new one, and an endless run
  // must not gather them.
  std::erase_if(channels_, [](const std::shared_ptr<NotifyChannel>& c) {
    return c->Attached() && c.use_count() == 1 && !c->HasSignals();
  });
  auto channel = std::make_shared<NotifyChannel>(id, receiver, wakeFd_);
  channels_.push_back(channel);
  return channel;
}

std::shared_ptr<NotifyChannel> Notifier::Find(std::int32_t id) const {
  for (const auto& c : channels_) {
    if (c->Id() == id) {
      return c;
    }
  }
  return nullptr;
}

void Notifier::Deliver() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
  // A copy: a callback may open channels (every stop does) while we post.
  const auto channels = channels_;
  for (const auto& channel : channels) {
    for (int n = channel->TakeSignals(); n > 0; --n) {
      DirectXEvent* receiver = channel->Receiver();
      const std::int32_t id = channel->Id();
      QMetaObject::invokeMethod(
          this, [receiver, id] { receiver->DXCallback(id); }, Qt::QueuedConnection);
    }
  }
}

}  // namespace tw
