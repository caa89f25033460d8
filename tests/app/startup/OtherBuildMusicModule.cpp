// A music module as another build of the program would have made it: this
// build's table, but for a stamp or a size of its own. Only its first two
// fields may ever be read.

#include "MusicModuleStamp.h"
#include "platform/music/MusicModule.h"

namespace {

constexpr tw::MusicModuleEntry kEntry = {tw::kMusicModuleStamp ^ TW_STAMP_FLIP,
                                         sizeof(tw::MusicModuleEntry) + TW_SIZE_EXTRA,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tw::MusicModuleEntry* TunewheelMusicModule() {
  return &kEntry;
}
