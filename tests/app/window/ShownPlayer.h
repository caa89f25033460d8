#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "playlist/MdlCodice.h"

namespace tw::test {

// Makes the player window over the music platform already installed, with an
// empty play list, and shows it on the offscreen screen. The window is not
// loaded (no settings file, no command line): the engine is linked to it and
// started by the engine's part of its load. A caller checks
// HasFatalFailure() after it.
inline void ShowPlayer(std::unique_ptr<FrmPlayer>& window) {
  MdlCodice::ResetForTests();
  window = std::make_unique<FrmPlayer>();
  window->StartEngine();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

// Closes the window, which unlinks the engine as it goes, and leaves the
// engine and the list as new.
inline void ClosePlayer(std::unique_ptr<FrmPlayer>& window) {
  window.reset();
  MdlDirectX7::ResetForTests();
  MdlCodice::ResetForTests();
}

}  // namespace tw::test
