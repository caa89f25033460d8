#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <thread>

#include "app/MusicModuleLoader.h"
#include "app/StartupReader.h"
#include "app/desktop/Desktop.h"
#include "app/desktop/FirstPicture.h"
#include "app/desktop/PlayerControl.h"
#include "app/desktop/SingleInstance.h"
#include "app/desktop/SoundFontOption.h"
#include "app/desktop/TerminationSignals.h"
#include "app/window/FrmPlayer.h"
#include "engine/MdlDirectX7.h"
#include "platform/process/Process.h"
#include "platform/ui/QtFileDialog.h"
#include "platform/ui/QtMsgBox.h"

int main(int argc, char** argv) {
  // The fonts' configuration is read while the application object is made.
  const tw::StartupReader reader(nullptr);
  tw::InitProcess(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tunewheel"));
  QApplication::setDesktopFileName(QStringLiteral("tunewheel"));
  // The SoundFont chosen for this run is the synthesizer's; the other
  // arguments name songs, here or for the player already running.
  std::vector<std::string> args = tw::Arguments();
  const std::optional<std::string> soundFont = tw::TakeSoundFontOption(args);
  tw::SetArguments(std::move(args));
  // What the window's first picture and first performance need is made ready
  // on a thread of its own while this one reaches the session bus and builds
  // the window: Qt's image format plugins (Qt's plugin loader serves any
  // thread and hands its plugins to this one), then the music module and the
  // sound system's configuration. Not before the application object is made:
  // the dynamic loader opens one library at a time, and the application's
  // platform plugin would wait for the module's forty.
  const std::jthread reading([] {
    static_cast<void>(QImageReader::supportedImageFormats());
    tw::OpenMusicModule();
    if (const tw::MusicModuleEntry* music = tw::OpenedMusicModule()) {
      music->ReadMusicConfiguration();
    }
  });
  // A player already running takes this launch's files and comes forward.
  tw::SingleInstance instance;
  if (instance.HandOver(tw::Arguments())) {
    return 0;
  }
  tw::InstallQtMsgBox();
  tw::InstallQtFileDialog();
  // The window's first performance asks for the music platform: the module
  // is open by then, or is waited for (a module that cannot be opened is a
  // failure the window shows).
  tw::MdlDirectX7::SetDirectXFactory([soundFont] {
    const tw::MusicModuleEntry& music = tw::MusicModule();
    if (soundFont) {
      music.ChooseSoundFontForThisRun(*soundFont);
    }
    return music.CreateDirectX7();
  });

  int code = 0;
  {
    tw::FrmPlayer window;
    tw::PlayerControl& control = tw::InstallDesktop(window);
    // Another launch that took the name in the meantime is the player: this
    // one hands over to it, before anything has started.
    if (!instance.Publish(control) && instance.HandOver(tw::Arguments())) {
      return 0;
    }
    QApplication::setWindowIcon(window.windowIcon());
    tw::CloseOnTerminationSignals(window);
    // The window appears first; the engine and the command line's song
    // follow its first picture, while the music module may still be opening.
    window.LoadView();
    window.show();
    tw::LoadPlayerAfterFirstPicture(control);
    code = QApplication::exec();
    // The engine goes first, while the window it reports to still exists:
    // its song and performance stop, then its notification channels close.
    tw::MdlDirectX7::Shutdown();
  }
  // Then the synthesizer and its audio thread, before the application object.
  if (const tw::MusicModuleEntry* music = tw::OpenedMusicModule()) {
    music->ShutdownMusicPlatform();
  }
  return code;
}
