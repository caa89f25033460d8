/*
 * Keeps the player adaptor's announced properties as taken at construction; on each Changed of the
 * control it compares a fresh set with them key by key, sends PropertiesChanged on the session bus
 * with only the differing values, then keeps the fresh set.
 */
#include "app/desktop/MprisSignals.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <utility>

#include "app/desktop/MprisAdaptors.h"
#include "app/desktop/PlayerControl.h"

namespace tw {

MprisSignals::MprisSignals(QObject* parent, const MprisPlayer& player, PlayerControl& control, QString path)
    : QObject(parent), player_(player), path_(std::move(path)), last_(player.Announced()) {
  connect(&control, &PlayerControl::Changed, this, &MprisSignals::Announce);
}

void MprisSignals::Announce() {
  const QVariantMap now = player_.Announced();
  QVariantMap changed;
  for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
    // A key missing from the kept set reads as an invalid variant, so it counts as changed.
    if (last_.value(it.key()) != it.value()) {
      changed.insert(it.key(), it.value());
    }
  }
  last_ = now;
  if (changed.isEmpty()) {
    return;
  }
  QDBusMessage signal = QDBusMessage::createSignal(path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // Each changed value is sent in full, so the list of invalidated names stays empty.
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace tw
