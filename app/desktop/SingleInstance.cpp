#include "app/desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QGuiApplication>

#include "app/desktop/LaunchAdaptor.h"
#include "app/desktop/MprisAdaptors.h"
#include "app/desktop/MprisSignals.h"
#include "app/desktop/PlayerControl.h"
#include "app/window/FrmPlayer.h"

namespace tw {

namespace {

constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kLaunchPath = "/org/tunewheel";
constexpr const char* kLaunchInterface = "org.tunewheel.Launch";
// Long enough for a busy player to answer; the answer comes before any
// file is opened, so no message box of the player delays it.
constexpr int kHandOverTimeoutMs = 10000;

}  // namespace

SingleInstance::SingleInstance() {
  // File names travel as bytes (aay), exactly as the file system has them.
  qDBusRegisterMetaType<QByteArrayList>();
}

bool SingleInstance::Connect() {
  if (!connected_) {
    connected_ = QDBusConnection::sessionBus().isConnected();
  }
  return *connected_;
}

SingleInstance::~SingleInstance() { Withdraw(); }

bool SingleInstance::HandOver(const std::vector<std::string>& names) {
  if (!Connect() || owner_) {
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value()) {
    return false;
  }
  QByteArrayList absolute;
  for (const std::string& name : names) {
    if (!name.empty()) {
      absolute << QByteArray::fromStdString(FrmPlayer::AbsoluteName(name));
    }
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kLaunchPath),
                                     QString::fromLatin1(kLaunchInterface), QStringLiteral("Open"));
  call << QVariant::fromValue(absolute);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
  // A holder that does not answer is no running player: this launch plays
  // on its own.
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool SingleInstance::Publish(PlayerControl& control) {
  if (!Connect()) {
    return true;
  }
  // The objects live with the control, which lives with the window; they
  // are on the bus before the name that leads to them.
  auto* mpris = new QObject(&control);
  new MprisRoot(mpris, control);
  auto* player = new MprisPlayer(mpris, control);
  new MprisSignals(mpris, *player, control, QString::fromLatin1(kMprisPath));
  auto* launch = new QObject(&control);
  new LaunchAdaptor(launch, control);
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.registerObject(QString::fromLatin1(kMprisPath), mpris, QDBusConnection::ExportAdaptors);
  bus.registerObject(QString::fromLatin1(kLaunchPath), launch, QDBusConnection::ExportAdaptors);
  published_ = true;
  // Taken without waiting in a queue: the name is either ours now or
  // another player's.
  owner_ = bus.interface()
               ->registerService(QString::fromLatin1(kBusName), QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement)
               .value() == QDBusConnectionInterface::ServiceRegistered;
  if (!owner_ && bus.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value()) {
    Withdraw();
    return false;
  }
  // The window closes before the program ends, which may take a while (the
  // engine's and the synthesizer's shutdown): the name goes with the window.
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, mpris, [this] { Withdraw(); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, mpris, [this] { Withdraw(); });
  return true;
}

void SingleInstance::Withdraw() {
  if (!connected_.value_or(false)) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (published_) {
    bus.unregisterObject(QString::fromLatin1(kMprisPath));
    bus.unregisterObject(QString::fromLatin1(kLaunchPath));
    published_ = false;
  }
  if (owner_) {
    bus.unregisterService(QString::fromLatin1(kBusName));
    owner_ = false;
  }
}

}  // namespace tw
