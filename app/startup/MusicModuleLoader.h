#pragma once

#include <string>

#include "platform/music/MusicModule.h"

namespace tw {

// Opening the music module (platform/music/MusicModule.h). The start-up
// (Startup.h) opens it once, on a thread of its own, and hands the result
// to the GUI thread; the module then stays open until the process ends (its
// threads and the objects it made may outlive any owner here).

// The module's table, or why there is none.
struct MusicModuleOpening {
  const MusicModuleEntry* Entry = nullptr;
  std::string Failure;  // the reason, when Entry is null
};

// Opens the module file (a name found through the program's run path, or a
// path) and checks that it is this build's: its table must carry this
// build's stamp and size, else it is refused and nothing else of it is used.
// Any thread.
MusicModuleOpening OpenMusicModuleFile(const std::string& file);

// The player's own module, kMusicModuleFile.
MusicModuleOpening OpenMusicModule();

// The module's table; throws Error (kErrPlatform) with the reason when it
// could not be opened, in words that say how to mend it.
const MusicModuleEntry& UsableMusicModule(const MusicModuleOpening& opening);

}  // namespace tw
