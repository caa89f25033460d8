/*
 * Builds the player's window at a fixed client size given in twips, with title, system menu,
 * minimise and close buttons but no maximise.
 */
#include "app/FrmPlayer.h"

#include "common/Twips.h"

namespace tw {

namespace {
constexpr float kFormWidth = 8370;   // twips, client area
constexpr float kFormHeight = 3960;
}  // namespace

FrmPlayer::FrmPlayer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Tunewheel"));
  setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

}  // namespace tw
