#pragma once

#include "platform/music/MusicModule.h"

namespace tw {

// Opens the music module (platform/music/MusicModule.h) once for the process,
// on whichever thread asks first: a start-up thread asks once the window is
// shown, and the window's first performance finds it open or waits for it.
// The module stays open until the process ends (its threads and the objects
// it made may outlive any owner here).

// Opens the module now if it is not open yet. Any thread.
void OpenMusicModule() noexcept;

// The module's functions, once it is open; waits for an opening in progress.
// Throws Error (kErrPlatform) with the reason when the module cannot be
// opened or is not this build's.
const MusicModuleEntry& MusicModule();

// The module's functions if it has been opened, or null; never waits, never
// opens it.
const MusicModuleEntry* OpenedMusicModule() noexcept;

}  // namespace tw
