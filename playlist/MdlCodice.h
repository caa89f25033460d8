#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playlist/PathFunctions.h"

namespace tw {

class PlaylistWindow;

inline constexpr int kErrSubscriptOutOfRange = 9;

// One entry of the play list.
struct PlaylistEntry {
  std::string Name;       // FileNameOf(Path): the text of the entry's row in LstFiles
  std::string Path;       // as added: absolute, or relative to Folder
  std::string Extension;  // ExtensionOf(Path): ".MID"
  // PlaylistFolder as it was when the entry was added: for a line of a play
  // list file, that list's folder. A relative entry keeps the folder of the
  // list it came from, so that two lists from two folders in one play list
  // (dropped together, or named together on the command line) each play
  // their own files, not the last list's folder followed by their names.
  std::string Folder;
};

// The play list: module-level state shared by the window and the play list
// operations, living for the whole run. GUI thread only.
//
// Entry i (1-based) is row i - 1 of LstFiles, and EntryCount equals the
// number of rows: every operation that changes the list changes both.
namespace MdlCodice {

// Entries[i - 1] holds entry i. After the list was emptied the vector may
// hold more elements than EntryCount; those are disregarded, and the next
// AddEntry drops them.
inline std::vector<PlaylistEntry> Entries;
inline std::int16_t EntryCount = 0;    // 0 to 32767
inline std::int16_t CurrentIndex = 0;  // 1-based: the entry playing, or to play next
// The folder of the last play list file read, ending in "/"; empty until one
// was read, and kept when another list is opened later.
inline std::string PlaylistFolder;

// Entry i (1 to EntryCount); raises kErrSubscriptOutOfRange outside that range.
const PlaylistEntry& Entry(int index);

// The path to load, show or save for an entry: its Path when that is
// absolute, else the entry's own Folder followed by it.
std::string FullPathOf(const PlaylistEntry& entry);

// Appends one entry and its row. A path that cannot be added (shorter than two
// characters, or the 32768th entry) raises its error before anything changes,
// so the rows and EntryCount stay in step.
void AddEntry(PlaylistWindow& window, const std::string& path);

// Appends one entry for each name of a multiple selection: the folder, then
// each name, separated by the character 0. Folder and name are joined with
// one "/", so a selection in the root folder gives "//name". Entries added
// before a failure stay.
void AddSelectedFiles(PlaylistWindow& window, const std::string& selection);

// Removes entry index (1 to EntryCount) and its row; the entries after it move
// down one place. An emptied list keeps its storage, which the next AddEntry
// replaces. An index outside 1 to EntryCount raises kErrSubscriptOutOfRange
// before anything changes.
void RemoveEntry(PlaylistWindow& window, int index);

// Empties the list for a new one: EntryCount 0 and no rows; the elements of
// Entries stay until the next AddEntry.
void ClearEntries(PlaylistWindow& window);

// Forgets the whole state, as at start. For tests.
void ResetForTests();

}  // namespace MdlCodice
}  // namespace tw
