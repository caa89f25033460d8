#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/music/NotifyChannel.h"

class QSocketNotifier;

namespace tw {

// The GUI-thread end of the notification channels of one root object.
//
// Lives on the GUI thread (the thread that calls CreateEvent, which must run a
// Qt event loop). Channels are signalled from any thread; an eventfd wakes
// this object, which posts one queued call of DXCallback(id) per signal, so
// that each notification reaches the window as one more event of its own
// thread, also while a modal dialog runs its own loop.
class Notifier : public QObject {
 public:
  Notifier();
  ~Notifier() override;

  // A new channel for the receiver, with that id. Channels that no
  // performance uses any more and that have nothing pending are closed first.
  std::shared_ptr<NotifyChannel> Open(std::int32_t id, DirectXEvent* receiver);
  std::shared_ptr<NotifyChannel> Find(std::int32_t id) const;

 private:
  void Deliver();

  int wakeFd_ = -1;
  QSocketNotifier* socket_ = nullptr;
  std::vector<std::shared_ptr<NotifyChannel>> channels_;
};

}  // namespace tw
