#include "platform/music/Platform.h"

#include "platform/music/AlsaPorts.h"
#include "platform/music/MusicRoot.h"
#include "platform/music/SynthHost.h"

namespace tw {

namespace {

// The process's one synthesizer with a real audio output: made (and its
// SoundFont load started) by the first CreateDirectX7, released by
// ShutdownMusicPlatform rather than by a static destructor, which would run
// after the application object and with the audio thread still going.
std::shared_ptr<SynthHost>& SharedHost() {
  static std::shared_ptr<SynthHost> host;
  return host;
}

std::string& RunSoundFont() {
  static std::string path;
  return path;
}

}  // namespace

std::shared_ptr<DirectX7> CreateDirectX7() {
  std::shared_ptr<SynthHost>& host = SharedHost();
  if (!host) {
    SynthHost::Options options;
    options.soundFont = RunSoundFont();
    options.searchWithFallBack = true;
    host = std::make_shared<SynthHost>(options);
  }
  return std::make_shared<MusicRoot>(host);
}

void ReadMusicConfiguration() noexcept { ReadAlsaConfiguration(); }

void ChooseSoundFontForThisRun(const std::string& path) { RunSoundFont() = path; }

void ShutdownMusicPlatform() { SharedHost().reset(); }

std::shared_ptr<DirectX7> CreateDirectX7(std::shared_ptr<SynthHost> host) {
  return std::make_shared<MusicRoot>(std::move(host));
}

}  // namespace tw
