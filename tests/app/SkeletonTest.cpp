/*
 * Shows the player window, then checks its title, its fixed 558 by 264 size, that it has a
 * minimize but no maximize button, and that it closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/FrmPlayer.h"

namespace tw {
namespace {

TEST(PlayerWindow, OpensFixedSizeWithoutMaximiseAndCloses) {
  FrmPlayer window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tunewheel")));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.size(), QSize(558, 264));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window.close());
}

}  // namespace
}  // namespace tw
