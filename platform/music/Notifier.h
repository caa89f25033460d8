#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/music/NotifyChannel.h"

class QSocketNotifier;

namespace tw {

class DirectXEvent;

// The GUI-thread end of the notification channels of one root object.
//
// Lives on the GUI thread (the thread that calls CreateEvent, which must run a
// Qt event loop). Channels are signalled from any thread; their eventfd wakes
// this object, which calls DXCallback(id) once per signal, right there: each
// notification reaches the window as an event of its own thread, also while a
// modal dialog runs its own loop.
//
// A receiver that is a QObject (the window) is followed: once it is destroyed
// its channels call nothing. Any other receiver must outlive its channels.
class Notifier : public QObject {
 public:
  Notifier();
  ~Notifier() override;

  // A new channel for the receiver, with that id. Channels that no
  // performance uses any more and that have nothing pending are closed first.
  std::shared_ptr<NotifyChannel> Open(std::int32_t id, DirectXEvent* receiver);
  std::shared_ptr<NotifyChannel> Find(std::int32_t id) const;

 private:
  struct Listener {
    std::shared_ptr<NotifyChannel> channel;
    DirectXEvent* receiver = nullptr;
    QPointer<QObject> life;  // the receiver as a QObject, when it is one
    bool followed = false;
  };

  void Deliver();

  int wakeFd_ = -1;
  QSocketNotifier* socket_ = nullptr;
  std::vector<Listener> listeners_;
};

}  // namespace tw
