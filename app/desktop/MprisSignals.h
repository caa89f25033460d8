#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tw {

class MprisPlayer;
class PlayerControl;

// Announces every change of the player's status, song, volume, loop mode
// and abilities on the bus (org.freedesktop.DBus.Properties.PropertiesChanged),
// whatever caused it: a button, a key, the end of a song, a media control.
// It compares what the interface shows with what it last announced, so each
// signal names only what really changed.
class MprisSignals : public QObject {
  Q_OBJECT

 public:
  MprisSignals(QObject* parent, const MprisPlayer& player, PlayerControl& control, QString path);

 private:
  void Announce();

  const MprisPlayer& player_;
  QString path_;
  QVariantMap last_;
};

}  // namespace tw
