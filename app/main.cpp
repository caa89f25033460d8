#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"
#include "app/desktop/PlayerControl.h"
#include "app/desktop/SoundFontOption.h"
#include "app/desktop/TerminationSignals.h"
#include "app/startup/MusicModuleLoader.h"
#include "app/startup/Startup.h"
#include "app/startup/StartupReader.h"
#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "platform/process/Process.h"
#include "platform/ui/QtFileDialog.h"
#include "platform/ui/QtMsgBox.h"

namespace {

#ifdef TW_MUSIC_LINKED
// The start-up benchmark's twin of the player (bench/CMakeLists.txt): the
// music platform linked in, its table taken at once, so that the two tell
// whether opening it as a module still pays.
tw::MusicModuleOpening OpenMusic() { return {TunewheelMusicModule(), {}}; }
#else
tw::MusicModuleOpening OpenMusic() { return tw::OpenMusicModule(); }
#endif

}  // namespace

int main(int argc, char** argv) {
  // The fonts' configuration is read while the application object is made.
  const tw::StartupReader reader;
  tw::InitProcess(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tunewheel"));
  QApplication::setDesktopFileName(QStringLiteral("tunewheel"));
  // The SoundFont chosen for this run is the synthesizer's; the other
  // arguments name songs, here or for the player already running.
  std::vector<std::string> args = tw::Arguments();
  const std::optional<std::string> soundFont = tw::TakeSoundFontOption(args);
  tw::SetArguments(std::move(args));

  // The sequence and its threads are the start-up's (app/startup/Startup.h);
  // this wires the real music platform to the engine once the module has
  // arrived (a module that cannot be used is a failure the window shows at
  // its first performance).
  tw::Startup startup(OpenMusic, [soundFont](const tw::MusicModuleOpening& music) {
    tw::MdlDirectX7::SetDirectXFactory([soundFont, music] {
      const tw::MusicModuleEntry& entry = tw::UsableMusicModule(music);
      if (soundFont) {
        entry.ChooseSoundFontForThisRun(*soundFont);
      }
      return entry.CreateDirectX7();
    });
  });
  startup.AskBus(tw::Arguments());
  tw::InstallQtMsgBox();
  tw::InstallQtFileDialog();

  int code = 0;
  {
    tw::FrmPlayer window;
    if (startup.HandedOver()) {
      return 0;
    }
    tw::PlayerControl& control = tw::InstallDesktop(window);
    if (!startup.BecomePlayer(control, tw::Arguments())) {
      return 0;
    }
    QApplication::setWindowIcon(window.windowIcon());
    tw::CloseOnTerminationSignals(window);
    window.LoadView();
    window.show();
    startup.WindowShown(control);
    code = QApplication::exec();
    // The engine goes first, while the window it reports to still exists:
    // its song and performance stop, then its notification channels close.
    tw::MdlDirectX7::Shutdown();
  }
  // Then the synthesizer and its audio thread, before the application object.
  if (const tw::MusicModuleEntry* music = startup.Module()) {
    music->ShutdownMusicPlatform();
  }
  return code;
}
