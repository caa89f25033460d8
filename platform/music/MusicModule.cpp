/*
 * Exports the table the player reads on opening the module: the platform's functions, led by the
 * build stamp and the table's size.
 */
#include "platform/music/MusicModule.h"

#include "MusicModuleStamp.h"

#include "platform/music/Platform.h"

namespace {

// The overloads of CreateDirectX7 need a choice of one.
std::shared_ptr<tw::DirectX7> CreateShared() { return tw::CreateDirectX7(); }

constexpr tw::MusicModuleEntry kEntry = {
    tw::kMusicModuleStamp,       sizeof(tw::MusicModuleEntry),   &CreateShared,
    &tw::ReadMusicConfiguration, &tw::ChooseSoundFontForThisRun, &tw::ShutdownMusicPlatform};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tw::MusicModuleEntry* TunewheelMusicModule() {
  return &kEntry;
}
