#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MusicPlatform.h"

// The music platform as the player loads it: a module of its own
// (libtunewheel-music.so, with FluidSynth, ALSA and everything they pull in)
// that the program opens on a thread of its own once its window is shown,
// instead of the dynamic loader mapping and binding some forty libraries
// before main. The module offers one entry point, which hands over the
// platform's functions (Platform.h) as this table.
//
// Both sides are built from the same sources in the same build. The table
// starts with the build's stamp (MusicModuleStamp.h, a hash of this
// interface's headers that the build makes) and its own size, which stay at
// the same place whatever follows: a module left over from another build is
// known by them and refused before anything else of it is used.

namespace tw {

struct MusicModuleEntry {
  std::uint64_t Stamp;
  std::uint64_t Size;  // sizeof(MusicModuleEntry) on the module's side
  std::shared_ptr<DirectX7> (*CreateDirectX7)();
  void (*ReadMusicConfiguration)() noexcept;
  void (*ChooseSoundFontForThisRun)(const std::string& path);
  void (*ShutdownMusicPlatform)();
};

inline constexpr const char* kMusicModuleFile = "libtunewheel-music.so";
inline constexpr const char* kMusicModuleEntryName = "TunewheelMusicModule";

}  // namespace tw

// The module's one exported function.
extern "C" const tw::MusicModuleEntry* TunewheelMusicModule();
