#pragma once

#include <QByteArrayList>
#include <QDBusAbstractAdaptor>
#include <QObject>

namespace tw {

class PlayerControl;

// The hand-over a later launch calls: org.tunewheel.Launch at /org/tunewheel.
class LaunchAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.tunewheel.Launch")

 public:
  LaunchAdaptor(QObject* object, PlayerControl& control);

 public slots:
  // File names as bytes, as the file system has them; none only raises.
  void Open(const QByteArrayList& names);

 private:
  PlayerControl& control_;
};

}  // namespace tw
