/*
 * Keeps the play list, the module-level Entries and EntryCount, in step with the window's rows.
 * AddEntry and AddSelectedFiles append, RemoveEntry shifts the later entries down, and
 * ClearEntries only zeroes the count. Each operation updates the rows as well.
 */
#include "playlist/MdlCodice.h"

#include "common/Error.h"
#include "common/Numeric.h"
#include "playlist/PlaylistWindow.h"

namespace tw::MdlCodice {

const PlaylistEntry& Entry(int index) {
  // The vector-size test also guards the case where EntryCount says more than the vector holds.
  if (index < 1 || index > EntryCount || static_cast<std::size_t>(index) > Entries.size()) {
    throw Error(kErrSubscriptOutOfRange, "Indice non compreso nell'intervallo.");
  }
  return Entries[static_cast<std::size_t>(index) - 1];
}

std::string FullPathOf(const PlaylistEntry& entry) {
  // Folder ends in "/", so "/lists/" and "a.mid" give "/lists/a.mid".
  return IsAbsolutePath(entry.Path) ? entry.Path : entry.Folder + entry.Path;
}

void AddEntry(PlaylistWindow& window, const std::string& path) {
  // Everything that can fail runs before the state changes: a one-character
  // line of a play list file must not leave an entry without a row.
  const std::int16_t count = Add16(EntryCount, 1);
  // FileNameOf and ExtensionOf raise on a path shorter than two characters, so the entry is built
  // before Entries changes.
  PlaylistEntry entry;
  entry.Path = path;
  entry.Name = FileNameOf(path);
  entry.Extension = ExtensionOf(path);
  entry.Folder = PlaylistFolder;

  // Resizing to the new count also drops elements that ClearEntries left: after clearing five
  // entries, the first add resizes the vector to one.
  Entries.resize(static_cast<std::size_t>(count));
  Entries.back() = std::move(entry);
  EntryCount = count;
  window.AddListRow(Entries.back().Name);
}

void AddSelectedFiles(PlaylistWindow& window, const std::string& selection) {
  // "/music", NUL, "a.mid", NUL, "b.mid" gives "/music/a.mid" and "/music/b.mid". The name after
  // the last separator is added after the loop.
  const auto p = selection.find('\0');
  const std::string folder = selection.substr(0, p);
  std::string rest = p == std::string::npos ? std::string() : selection.substr(p + 1);
  for (auto q = rest.find('\0'); q != std::string::npos; q = rest.find('\0')) {
    AddEntry(window, folder + "/" + rest.substr(0, q));
    rest.erase(0, q + 1);
  }
  AddEntry(window, folder + "/" + rest);
}

void RemoveEntry(PlaylistWindow& window, int index) {
  // Validates the index before anything moves.
  static_cast<void>(Entry(index));
  const int count = EntryCount;
  // Removing entry 2 of 4 copies entry 3 to place 2 and entry 4 to place 3.
  for (int i = index; i <= count - 1; ++i) {
    Entries[static_cast<std::size_t>(i) - 1] = Entries[static_cast<std::size_t>(i)];
  }
  EntryCount = static_cast<std::int16_t>(count - 1);
  if (EntryCount > 0) {
    Entries.resize(static_cast<std::size_t>(EntryCount));
  }
  // Rows are 0-based, so entry index is row index - 1.
  window.RemoveListRow(index - 1);
}

void ClearEntries(PlaylistWindow& window) {
  EntryCount = 0;
  window.ClearListRows();
}

void ResetForTests() {
  Entries.clear();
  EntryCount = 0;
  CurrentIndex = 0;
  PlaylistFolder.clear();
}

}  // namespace tw::MdlCodice
