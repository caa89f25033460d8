#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <future>
#include <thread>

#include "app/MusicModuleLoader.h"
#include "app/PreparedFaces.h"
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
#include "widgets/imgbtn/ImgBtn.h"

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
  // What the window's first picture needs beyond the application object is
  // made ready on threads of their own while this one reaches the session
  // bus and builds the window: Qt's image format plugins (the plugin loader
  // serves any thread and hands its plugins to this one) and the faces of
  // the window's text.
  const std::jthread formats([] { static_cast<void>(QImageReader::supportedImageFormats()); });
  const std::jthread faces = tw::PrepareFaces({tw::FrmPlayer::TextFont(), tw::ImgBtn::DesignCaptionFont()});
  // The music module and the sound system's configuration are read once the
  // window is shown. Read beside the window's build, their forty libraries
  // took the second core and the dynamic loader from it and from the X
  // server; the window's first performance finds them read, or waits.
  std::jthread reading;
  // A player already running takes this launch's files and comes forward.
  // Asking the bus is mostly waiting for its answers, so it is done while
  // the window is built; the window is shown only once the answer is no.
  tw::SingleInstance instance;
  std::future<bool> handedOver =
      std::async(std::launch::async, [&instance] { return instance.HandOver(tw::Arguments()); });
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
    if (handedOver.get()) {
      return 0;
    }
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
    reading = std::jthread([] {
      tw::OpenMusicModule();
      if (const tw::MusicModuleEntry* music = tw::OpenedMusicModule()) {
        music->ReadMusicConfiguration();
      }
    });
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
