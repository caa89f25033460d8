#include "app/desktop/LyricsView.h"

#include <QEvent>
#include <QKeySequence>
#include <QRect>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/desktop/PlayerControl.h"
#include "app/window/DrawnItems.h"
#include "app/window/FrmPlayer.h"
#include "app/window/LyricsWindow.h"
#include "common/Error.h"
#include "settings/LyricsWindowState.h"

namespace tw {

namespace {

// The words follow the position at least 50 times a second, and a tick comes
// when the next piece is due: a piece is marked within a millisecond and a
// repaint of its sound. The ticks between pieces catch seeks and the clock.
constexpr int kTickMs = 20;
// Ctrl+T, "testo": free among the window's keys (Space, Ctrl+O, Ctrl+S,
// Ctrl+Q, and the list's and knobs' own keys).
const QKeySequence kToggleKey(Qt::CTRL | Qt::Key_T);
constexpr int kGapBelowPlayer = 8;  // pixels
// A point before the song's beginning: nothing sung (a stopped song).
constexpr double kNothingSung = -1.0;

}  // namespace

LyricsView::LyricsView(PlayerControl& control, std::string statePath)
    : QObject(&control), control_(control), statePath_(std::move(statePath)) {
  FrmPlayer& player = control_.Window();
  window_ = new LyricsWindow(&player);
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &LyricsView::Tick);

  for (QWidget* on : {static_cast<QWidget*>(&player), static_cast<QWidget*>(window_)}) {
    auto* shortcut = new QShortcut(kToggleKey, on);
    connect(shortcut, &QShortcut::activated, this, &LyricsView::Toggle);
  }
  player.setAccessibleDescription(QStringLiteral("Ctrl+T mostra o nasconde il testo del brano"));

  connect(&control_, &PlayerControl::Changed, this, &LyricsView::Follow);
  connect(&control_, &PlayerControl::Seeked, this, &LyricsView::Follow);
  connect(window_, &LyricsWindow::ClosedByUser, this, [this] {
    if (!playerClosing_) {
      SetOpen(false);
    }
  });
  player.installEventFilter(this);
  player.ImgSeek->installEventFilter(this);

  if (LoadLyricsWindowOpen(statePath_)) {
    // After the player window has shown, so that it comes up first.
    QTimer::singleShot(0, this, [this] {
      if (!playerClosing_) {
        Show();
        Follow();
      }
    });
  }
}

void LyricsView::Toggle() { SetOpen(!window_->isVisible()); }

void LyricsView::Show() {
  if (!placed_) {
    // The first time, just below the player, where it covers none of its
    // controls; after that wherever the user moved it.
    const QRect player = control_.Window().frameGeometry();
    window_->move(player.left(), player.bottom() + kGapBelowPlayer);
    placed_ = true;
  }
  window_->show();
}

void LyricsView::SetOpen(bool open) {
  if (open) {
    Show();
    window_->raise();
  } else {
    window_->hide();
  }
  SaveLyricsWindowOpen(statePath_, open);
  Follow();
}

bool LyricsView::TimerRunning() const { return timer_->isActive(); }

bool LyricsView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &control_.Window() && event->type() == QEvent::Close) {
    // The player's close is never refused: the lyrics window goes now and
    // is kept open for the next run.
    playerClosing_ = true;
    timer_->stop();
    window_->hide();
  } else if (watched == control_.Window().ImgSeek && event->type() == QEvent::Move && window_->isVisible() &&
             !timer_->isActive()) {
    // A seek knob moved while paused moves the point the song resumes from.
    Follow();
  }
  return QObject::eventFilter(watched, event);
}

void LyricsView::Follow() {
  if (!window_->isVisible() || playerClosing_) {
    timer_->stop();
    return;
  }
  const PlayerControl::Track track = control_.CurrentTrack();
  if (!track.Loaded) {
    if (haveSong_) {
      window_->Clear();
      haveSong_ = false;
    }
    timer_->stop();
    return;
  }
  if (!haveSong_ || track.Index != songIndex_ || track.Path != songPath_) {
    std::vector<LyricSyllable> words;
    std::vector<double> seconds;
    try {
      words = control_.Window().SongLyrics();
      seconds = control_.Window().LyricSeconds(words);
    } catch (const Error&) {
      // A song the engine cannot time shows as one without words.
      words.clear();
      seconds.clear();
    }
    window_->SetWords(std::move(words), std::move(seconds));
    haveSong_ = true;
    songIndex_ = track.Index;
    songPath_ = track.Path;
  }
  switch (control_.PlaybackStatus()) {
    case PlayerControl::Status::Playing:
      Tick();
      if (!timer_->isActive()) {
        timer_->start();
      }
      return;
    case PlayerControl::Status::Paused:
      timer_->stop();
      window_->ShowAt(control_.Window().SongPoint().value_or(kNothingSung));
      return;
    case PlayerControl::Status::Stopped:
      timer_->stop();
      window_->ShowAt(kNothingSung);
      return;
  }
}

void LyricsView::Tick() {
  double position = kNothingSung;
  try {
    position = control_.Window().SongPoint().value_or(kNothingSung);
    window_->ShowAt(position);
  } catch (const Error&) {
    // No song plays any more (a failure stopped it): the next change says so.
    timer_->stop();
    return;
  }
  int wait = kTickMs;
  const std::optional<double> next = window_->NextPieceAfter(position);
  // A clock that stands still (the sound server has not begun to play, or
  // has gone) is looked at only at the usual pace, not every millisecond.
  if (next && position != lastTick_) {
    wait = std::clamp(static_cast<int>(std::ceil((*next - position) * 1000.0)), 1, kTickMs);
  }
  lastTick_ = position;
  // A running timer starts again with the new wait.
  timer_->setInterval(wait);
}

}  // namespace tw
