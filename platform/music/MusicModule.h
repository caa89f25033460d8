#pragma once

#include <memory>
#include <string>

#include "engine/MusicPlatform.h"

// The music platform as the player loads it: a module of its own
// (libtunewheel-music.so, with FluidSynth, ALSA and everything they pull in)
// that the program opens on a thread of its own while its window is built,
// instead of the dynamic loader mapping and binding some forty libraries
// before main. The module offers one entry point, which hands over the
// platform's functions (Platform.h) as this table.
//
// Both sides are built from the same sources in the same build: the version
// below guards against a module left over from another build.

namespace tw {

struct MusicModuleEntry {
  int Version;
  std::shared_ptr<DirectX7> (*CreateDirectX7)();
  void (*ReadMusicConfiguration)() noexcept;
  void (*ChooseSoundFontForThisRun)(const std::string& path);
  void (*ShutdownMusicPlatform)();
};

// Changed whenever the table or the interface behind it changes.
inline constexpr int kMusicModuleVersion = 1;
inline constexpr const char* kMusicModuleFile = "libtunewheel-music.so";
inline constexpr const char* kMusicModuleEntryName = "TunewheelMusicModule";

}  // namespace tw

// The module's one exported function.
extern "C" const tw::MusicModuleEntry* TunewheelMusicModule();
