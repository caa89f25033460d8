#include "app/MusicModuleLoader.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "common/Error.h"

namespace tw {

namespace {

struct Opening {
  std::once_flag once;
  std::atomic<const MusicModuleEntry*> entry{nullptr};
  std::string failure;  // written once, under the once flag
};

Opening& TheOpening() {
  static Opening opening;
  return opening;
}

void Open(Opening& opening) {
  // Found through the program's run path: the build folder's module in the
  // build, the installed one beside the installed program. Bound lazily,
  // like the libraries the program itself links; local, so that its
  // libraries' names stay out of everyone else's lookups.
  void* handle = dlopen(kMusicModuleFile, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    opening.failure = reason != nullptr ? reason : kMusicModuleFile;
    return;
  }
  using EntryFunction = const MusicModuleEntry* (*)();
  auto* function = reinterpret_cast<EntryFunction>(dlsym(handle, kMusicModuleEntryName));
  const MusicModuleEntry* entry = function != nullptr ? function() : nullptr;
  if (entry == nullptr || entry->Version != kMusicModuleVersion) {
    opening.failure = std::string(kMusicModuleFile) + ": non appartiene a questa versione del programma";
    return;
  }
  opening.entry.store(entry, std::memory_order_release);
}

}  // namespace

void OpenMusicModule() noexcept {
  Opening& opening = TheOpening();
  std::call_once(opening.once, [&opening] { Open(opening); });
}

const MusicModuleEntry& MusicModule() {
  OpenMusicModule();
  const MusicModuleEntry* entry = OpenedMusicModule();
  if (entry == nullptr) {
    // Only a broken or mixed installation gets here, so the box says how to
    // mend it as well as why.
    throw Error(kErrPlatform, "Impossibile caricare la parte musicale del programma (" +
                                  TheOpening().failure + "). Reinstallare Tunewheel per avere il suono.");
  }
  return *entry;
}

const MusicModuleEntry* OpenedMusicModule() noexcept {
  return TheOpening().entry.load(std::memory_order_acquire);
}

}  // namespace tw
