#include "app/startup/MusicModuleLoader.h"

#include <dlfcn.h>

#include "MusicModuleStamp.h"
#include "common/Error.h"

namespace tw {

MusicModuleOpening OpenMusicModuleFile(const std::string& file) {
  // Found through the program's run path: the build folder's module in the
  // build, the installed one beside the installed program. Bound lazily,
  // like the libraries the program itself links; local, so that its
  // libraries' names stay out of everyone else's lookups.
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return {nullptr, reason != nullptr ? reason : file};
  }
  using EntryFunction = const MusicModuleEntry* (*)();
  auto* function = reinterpret_cast<EntryFunction>(dlsym(handle, kMusicModuleEntryName));
  const MusicModuleEntry* entry = function != nullptr ? function() : nullptr;
  if (entry == nullptr) {
    return {nullptr, file + ": non è la parte musicale del programma"};
  }
  // The stamp and the size come first in every build's table, so they can
  // be read from a table of another layout; nothing after them is.
  if (entry->Stamp != kMusicModuleStamp || entry->Size != sizeof(MusicModuleEntry)) {
    return {nullptr, file + ": appartiene a un'altra compilazione del programma"};
  }
  return {entry, {}};
}

MusicModuleOpening OpenMusicModule() { return OpenMusicModuleFile(kMusicModuleFile); }

const MusicModuleEntry& UsableMusicModule(const MusicModuleOpening& opening) {
  if (opening.Entry == nullptr) {
    // Only a broken or mixed installation gets here, so the box says how to
    // mend it as well as why.
    throw Error(kErrPlatform, "Impossibile caricare la parte musicale del programma (" + opening.Failure +
                                  "). Reinstallare Tunewheel per avere il suono.");
  }
  return *opening.Entry;
}

}  // namespace tw
