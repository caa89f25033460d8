// The player's place on the session bus, on a bus of the test's own: the
// name leads to objects already there, is left to a player that took it
// first, and goes with the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTimer>

#include "app/desktop/SingleInstance.h"
#include "tests/app/desktop/DesktopFixture.h"

namespace tw::test {
namespace {

constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kLaunchPath = "/org/tunewheel";

class Bus : public DesktopTest {
 public:
  // One bus for the whole suite, before anything of the process connects
  // to a session bus; stopped by its process at the end.
  static void SetUpTestSuite() {
    daemon_ = new QProcess;
    daemon_->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
    if (!daemon_->waitForStarted(10000) || !daemon_->waitForReadyRead(10000)) {
      return;
    }
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  static void TearDownTestSuite() {
    daemon_->kill();
    daemon_->waitForFinished(10000);
    delete daemon_;
    daemon_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(address_.isEmpty()) << "no bus of the test's own";
    DesktopTest::SetUp();
  }

  // Another client of the same bus, as a second player or a desktop is.
  static QDBusConnection Other() { return QDBusConnection::connectToBus(address_, QStringLiteral("other")); }
  static bool NameHeld() {
    return Other().interface()->isServiceRegistered(QString::fromLatin1(SingleInstance::kBusName)).value();
  }
  static bool ObjectsThere() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.objectRegisteredAt(QString::fromLatin1(kMprisPath)) != nullptr &&
           bus.objectRegisteredAt(QString::fromLatin1(kLaunchPath)) != nullptr;
  }

  static inline QProcess* daemon_ = nullptr;
  static inline QString address_;
};

TEST_F(Bus, TheNameLeadsToTheObjectsAndGoesWithTheWindow) {
  SingleInstance instance;
  EXPECT_FALSE(instance.HandOver({"/songs/a.mid"})) << "no player holds the name: this one plays";
  EXPECT_FALSE(NameHeld());
  ASSERT_TRUE(instance.Publish(*control));
  EXPECT_TRUE(NameHeld());
  EXPECT_TRUE(ObjectsThere());

  // The window closed by the user in the running program: the last window,
  // so the event loop ends and the program's shutdown follows.
  bool stuck = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&stuck] {
    stuck = true;
    QCoreApplication::quit();
  });
  deadline.start(10000);
  QTimer::singleShot(0, window.get(), [this] { window->close(); });
  QApplication::exec();
  EXPECT_FALSE(stuck) << "closing the window did not end the event loop";
  EXPECT_FALSE(NameHeld());
  EXPECT_FALSE(ObjectsThere());
}

// Two launches at once: the one that finds the name taken when its objects
// are in place leaves the bus to the other and hands over to it.
TEST_F(Bus, ANameTakenFirstByAnotherIsLeftToIt) {
  QDBusConnection other = Other();
  ASSERT_TRUE(other.registerService(QString::fromLatin1(SingleInstance::kBusName)));
  SingleInstance instance;
  EXPECT_FALSE(instance.Publish(*control));
  EXPECT_FALSE(ObjectsThere());
  EXPECT_TRUE(NameHeld());
  other.unregisterService(QString::fromLatin1(SingleInstance::kBusName));
}

}  // namespace
}  // namespace tw::test
