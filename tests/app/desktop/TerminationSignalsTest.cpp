// Ending the program from outside (the session's SIGTERM, Ctrl+C, a closed
// terminal) closes the window as the user would, so that its closing stops
// the song and saves the settings, instead of the process dying at once.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>

#include "app/desktop/TerminationSignals.h"

namespace tw {
namespace {

class ClosingWindow : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

TEST(TerminationSignals, EachRequestToEndClosesTheWindowOnceAndTheNextEndsTheProgram) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosingWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CloseOnTerminationSignals(window);

    ASSERT_EQ(std::raise(c.signal), 0);  // without the handler the test ends here
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.closes > 0; }, 2000));
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(window.isVisible());

    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction now {};
      ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << s;
    }
  }
}

TEST(TerminationSignals, ARequestToEndAlsoClosesAnOpenMessageBox) {
  ClosingWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CloseOnTerminationSignals(window);

  QMessageBox box(QMessageBox::Information, QStringLiteral("Tunewheel"), QStringLiteral("Aperto"),
                  QMessageBox::Ok);
  bool rescued = false;
  QTimer::singleShot(100, [] { std::raise(SIGTERM); });
  // Only if the request left the box open: the test must not hang.
  QTimer::singleShot(10000, &box, [&] {
    rescued = true;
    box.done(0);
  });
  box.exec();
  EXPECT_FALSE(rescued) << "the box stayed open";
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.closes > 0; }, 2000));
  EXPECT_FALSE(window.isVisible());
}

// Closed by the user, the window's shutdown may then wait on a hung sound
// server with no event loop to read a request: from the close on, every
// request to end takes the signal's own action and ends the program at once.
TEST(TerminationSignals, OnceTheWindowIsClosingARequestToEndEndsTheProgramAtOnce) {
  ClosingWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CloseOnTerminationSignals(window);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_DFL) << "signal " << s << " is not caught while the window is open";
  }
  window.close();
  EXPECT_EQ(window.closes, 1);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << s;
  }
}

}  // namespace
}  // namespace tw
