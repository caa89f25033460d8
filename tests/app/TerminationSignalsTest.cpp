// Ending the program from outside (the session's SIGTERM, Ctrl+C, a closed
// terminal) closes the window as the user would, so that its closing stops
// the song and saves the settings, instead of the process dying at once.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>
#include <QWidget>
#include <csignal>

#include "app/TerminationSignals.h"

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

}  // namespace
}  // namespace tw
