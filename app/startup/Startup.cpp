#include "app/startup/Startup.h"

#include <QApplication>
#include <QEvent>
#include <QImageReader>
#include <QPromise>
#include <QTimer>
#include <QWindow>
#include <chrono>

#include "app/desktop/PlayerControl.h"
#include "app/startup/PreparedFaces.h"
#include "app/window/ActionGate.h"
#include "app/window/FrmPlayer.h"
#include "widgets/imgbtn/ImgBtn.h"

namespace tw {

namespace {

// A window that the screen has not shown by then loads all the same: started
// minimized, or on another workspace, its song should play.
constexpr std::chrono::milliseconds kUnexposedLoad{250};

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

Startup::Startup(ModuleOpener opener, ModuleArrival arrival)
    : opener_(std::move(opener)),
      arrival_(std::move(arrival)),
      formats_([] { static_cast<void>(QImageReader::supportedImageFormats()); }),
      faces_(PrepareFaces({FrmPlayer::TextFont(), ImgBtn::DesignCaptionFont()})) {
  connect(&moduleWatcher_, &QFutureWatcher<MusicModuleOpening>::finished, this, &Startup::ModuleArrived);
}

Startup::~Startup() { QApplication::instance()->removeEventFilter(this); }

void Startup::AskBus(std::vector<std::string> names) {
  busAnswer_ =
      std::async(std::launch::async, [this, names = std::move(names)] { return instance_.HandOver(names); });
}

bool Startup::HandedOver() { return busAnswer_.valid() && busAnswer_.get(); }

bool Startup::BecomePlayer(PlayerControl& control, const std::vector<std::string>& names) {
  return instance_.Publish(control) || !instance_.HandOver(names);
}

void Startup::WindowShown(PlayerControl& control) {
  window_ = &control.Window();
  window_->Gate().AwaitLoad();
  // The application's filter sees the window's exposure and every key and
  // click, whichever widget of the window they are for.
  QApplication::instance()->installEventFilter(this);
  unexposed_ = new QTimer(this);
  unexposed_->setSingleShot(true);
  connect(unexposed_, &QTimer::timeout, this, &Startup::PictureIsUp);
  unexposed_->start(kUnexposedLoad);

  QPromise<MusicModuleOpening> promise;
  moduleWatcher_.setFuture(promise.future());
  moduleThread_ = std::jthread([opener = opener_, promise = std::move(promise)]() mutable {
    promise.start();
    const MusicModuleOpening opening = opener();
    promise.addResult(opening);
    promise.finish();
    // Read ahead of the first performance, which finds it read or waits for
    // it inside the module.
    if (opening.Entry != nullptr) {
      opening.Entry->ReadMusicConfiguration();
    }
  });
  SetStage(Stage::Shown);
}

bool Startup::eventFilter(QObject* watched, QEvent* event) {
  if (stage_ == Stage::Shown && window_ != nullptr) {
    if (event->type() == QEvent::Expose) {
      const QWindow* window = window_->windowHandle();
      // Qt paints a widget window while it handles its exposure, so a call
      // queued from here runs once the first picture is drawn and sent.
      if (watched == window && window->isExposed()) {
        QTimer::singleShot(0, this, &Startup::PictureIsUp);
      }
    } else if (IsInput(event->type())) {
      // The user acts before the first picture: with the module there, the
      // load runs now, before the window takes the input; without it, the
      // commands the input starts wait in the gate for the load.
      PictureIsUp();
    }
  }
  return QObject::eventFilter(watched, event);
}

void Startup::PictureIsUp() {
  pictureUp_ = true;
  // A module already handed over counts, whether or not the watcher has told
  // the event loop yet: the user's input loads the player at once.
  if (!module_ && ModuleOpened()) {
    ModuleArrived();
    return;
  }
  LoadWhenReady();
}

void Startup::ModuleArrived() {
  if (module_) {
    return;
  }
  module_ = moduleWatcher_.result();
  if (arrival_) {
    arrival_(*module_);
  }
  LoadWhenReady();
}

void Startup::LoadWhenReady() {
  if (stage_ != Stage::Shown || !pictureUp_ || !module_ || window_ == nullptr) {
    return;
  }
  QApplication::instance()->removeEventFilter(this);
  unexposed_->stop();
  SetStage(Stage::Loading);
  window_->Gate().Enter(ActionGate::Entry::PostLoad, [this, window = window_.data()] {
    window->LoadPlayer();
    SetStage(Stage::Running);
  });
}

const MusicModuleEntry* Startup::Module() const noexcept { return module_ ? module_->Entry : nullptr; }

void Startup::SetStage(Stage stage) {
  stage_ = stage;
  emit StageChanged(stage);
}

}  // namespace tw
