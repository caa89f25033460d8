#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

class CmDlg;
class PlaylistWindow;

namespace MdlCodice {

// M3U play lists as read: one path a line, bytes as they stand (no header,
// no byte-order mark handling, no limit on a line's length). A line ends at
// one CR or one LF byte or at the end; each line is trimmed of spaces (byte 32
// only, a tab stays); empty lines and lines starting with "#" or "'" are
// skipped; a file URL ("file:///music/a%20b.mid") is added as the path it
// names; every other line is added as written, relative paths staying
// relative to the play list's folder.

// The next line from pos, trimmed; pos moves past the one byte that ended it.
// At the end of the bytes it gives an empty text.
std::string ReadPlaylistLine(std::string_view bytes, std::size_t& pos);

// Appends one entry for each path line of the bytes. A line that AddEntry
// refuses ends the reading by its error; the entries before it stay.
void AddPlaylistLines(PlaylistWindow& window, std::string_view bytes);

// Reads the file, sets PlaylistFolder to its folder, then appends its
// entries. A name that names no file fails as missing and creates nothing;
// a file that can be read but not written is read. Failures (a missing or
// unreadable file, a refused line) reach the caller; the file is closed by
// then, and a file that could not be read leaves PlaylistFolder as it was.
void LoadPlaylistFile(PlaylistWindow& window, const std::string& path);

// Raises the error that reading the file would give (not found, access
// denied, not a file) when it cannot be read; a name handed over from outside
// (a drop) is checked so before it is added.
void CheckReadableFile(const std::string& path);

// The play list as written: one line per entry, its full path, each line
// ending in CR LF; nothing else. A path that a plain line cannot give back
// as it is (one holding a CR or LF, starting or ending with a space, starting
// with "#" or "'", or taken for a file URL) is written as its file URL
// instead, which the reading decodes to the same bytes.
std::string PlaylistFileText();

// The line that gives back the full path when read: the path itself, or its
// file URL where a plain line cannot carry it.
std::string PlaylistLineOf(const std::string& fullPath);

// The Save command: asks for a name with the Save dialog, says that only full
// paths are saved, and writes the play list there. Every failure is shown in
// an information box and ends the command; a failed save leaves the file that
// was there as it was.
void SavePlaylistCommand(CmDlg& dialog);

}  // namespace MdlCodice
}  // namespace tw
