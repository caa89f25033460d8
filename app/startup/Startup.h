#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/SingleInstance.h"
#include "app/startup/MusicModuleLoader.h"

class QTimer;

namespace tw {

class FrmPlayer;
class PlayerControl;

// The player's start-up, from the application object to the loaded player,
// as one owner. The window appears as early as it can; what it needs beyond
// the application object is looked up beside it, and the music module, whose
// forty libraries would take the second core and the dynamic loader from the
// window's build, is opened once the window is shown.
//
// Its threads, each joined before this object goes:
// - fontconfig's configuration (StartupReader, started in main before the
//   application object: it is read while that object is made);
// - Qt's image format plugins (the plugin loader serves any thread and hands
//   its plugins to the GUI thread);
// - the faces of the window's text (PreparedFaces.h);
// - the session bus's answer to "is a player running?", which is mostly
//   waiting (SingleInstance::HandOver);
// - the music module, opened once the window is shown, then the sound
//   system's configuration read ahead of the first performance.
// Everything else, and every call here, is on the GUI thread.
//
// The module arrives on the GUI thread through a future and its watcher: the
// GUI thread never waits for it. The player's half of the window's load
// (FrmPlayer::LoadPlayer: the engine, the port box, the command line's
// song) needs both the module and the window's first picture; it enters the
// window's gate (app/window/ActionGate.h) as the post-load step, and the
// gate, which holds every other entry but the user's from the moment the
// window is shown, releases what waited once the load is done.
class Startup : public QObject {
  Q_OBJECT

 public:
  enum class Stage {
    Building,  // the window is built; faces, image formats and the bus are asked beside it
    Shown,     // the window is shown; the module opens; entries wait in the gate
    Loading,   // the module has arrived and the first picture is up: the load runs
    Running,   // the player is loaded; what waited in the gate has been let through
  };

  using ModuleOpener = std::function<MusicModuleOpening()>;
  // Called on the GUI thread when the module has arrived, before the load:
  // whoever wires the engine to the platform does it there.
  using ModuleArrival = std::function<void(const MusicModuleOpening&)>;

  // Starts the threads of the Building stage. Needs the application object.
  // opener runs on the module's thread (OpenMusicModule for the player).
  Startup(ModuleOpener opener, ModuleArrival arrival);
  ~Startup() override;
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Asks the bus, on a thread of its own, whether another player runs, to
  // hand it these names. Call once, before the window is built.
  void AskBus(std::vector<std::string> names);
  // Once the window is built: true when a player already running took this
  // launch's names (this one then ends, before anything has started).
  bool HandedOver();
  // Publishes the window's media controls and hand-over on the bus. False
  // when another launch took the player's name meanwhile and has taken the
  // names: this one ends too.
  bool BecomePlayer(PlayerControl& control, const std::vector<std::string>& names);

  // The window has been shown: the module opens, the gate holds what would
  // need the player, and the load follows the first picture and the module.
  void WindowShown(PlayerControl& control);

  Stage CurrentStage() const noexcept { return stage_; }
  // Whether the module's thread has handed its result over (the GUI thread
  // may not have been told yet).
  bool ModuleOpened() const { return moduleWatcher_.future().isFinished(); }
  // The module's table once it has arrived and could be used, else null.
  const MusicModuleEntry* Module() const noexcept;

 signals:
  void StageChanged(tw::Startup::Stage stage);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetStage(Stage stage);
  void PictureIsUp();
  void ModuleArrived();
  void LoadWhenReady();

  ModuleOpener opener_;
  ModuleArrival arrival_;
  Stage stage_ = Stage::Building;
  // A window closed and gone before the load is never reached.
  QPointer<FrmPlayer> window_;
  bool pictureUp_ = false;
  std::optional<MusicModuleOpening> module_;
  QFutureWatcher<MusicModuleOpening> moduleWatcher_;
  QTimer* unexposed_ = nullptr;
  SingleInstance instance_;
  std::future<bool> busAnswer_;
  std::jthread formats_;
  std::jthread faces_;
  std::jthread moduleThread_;
};

}  // namespace tw
