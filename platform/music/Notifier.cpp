#include "platform/music/Notifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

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
  // Only the first signal of a batch wakes the GUI thread; the count tells it
  // how many calls to make. A signal counted after the GUI thread took the
  // count finds it at zero and wakes it again, so none is lost.
  if (pending_.fetch_add(1, std::memory_order_acq_rel) == 0) {
    const std::uint64_t one = 1;
    // A full eventfd counter (2^64 - 2 wakes) cannot happen; a failed write
    // only delays delivery to the next wake.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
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
  // signals were all delivered: every stop opens a new one, and an endless
  // run must not gather them.
  std::erase_if(listeners_, [](const Listener& l) {
    return l.channel->Attached() && l.channel.use_count() == 1 && !l.channel->HasSignals();
  });
  Listener listener;
  listener.channel = std::make_shared<NotifyChannel>(id, wakeFd_);
  listener.receiver = receiver;
  if (auto* object = dynamic_cast<QObject*>(receiver)) {
    listener.life = object;
    listener.followed = true;
  }
  listeners_.push_back(listener);
  return listener.channel;
}

std::shared_ptr<NotifyChannel> Notifier::Find(std::int32_t id) const {
  for (const auto& l : listeners_) {
    if (l.channel->Id() == id) {
      return l.channel;
    }
  }
  return nullptr;
}

void Notifier::Deliver() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
  // A copy: a callback may open channels (every stop does) while we call.
  const auto listeners = listeners_;
  for (const Listener& l : listeners) {
    for (int n = l.channel->TakeSignals(); n > 0; --n) {
      if (l.followed && l.life.isNull()) {
        break;  // the window is gone: its notifications go nowhere
      }
      l.receiver->DXCallback(l.channel->Id());
    }
  }
}

}  // namespace tw
