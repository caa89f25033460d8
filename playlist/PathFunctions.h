#pragma once

#include <string>

namespace tw::MdlCodice {

// The three path functions split a path with one backward scan from the
// second-last character: the last character is never examined, and the scan
// stops at the first character whether or not it is the separator. The
// separator is "/" (folder and name) or "." (extension). A text shorter than
// two characters raises the invalid-argument error; one longer than 32767
// bytes raises the overflow error, as its length does not fit the scan's
// 16-bit counter.

// The path up to and including the "/" found; only the first character when
// no "/" stands at positions 2 to length - 1. "/music/song.mid" gives "/music/".
std::string FolderOf(const std::string& path);

// The characters after the "/" found; the whole text when none was found.
std::string FileNameOf(const std::string& path);

// The "." found and what follows it, in capitals (ASCII letters only, other
// bytes unchanged); the whole text in capitals when no "." was found.
std::string ExtensionOf(const std::string& text);

// A path is absolute when it starts with "/"; every other path is relative
// to the folder of the last play list file read.
bool IsAbsolutePath(const std::string& path) noexcept;

// A path relative to the process's working folder joined to that folder;
// an absolute or empty path as it is. The path is not tidied ("./" and ".."
// stay), so the bytes named are the bytes given. When the working folder
// cannot be read (removed under the process) the path comes back as given,
// and opening it says what is wrong.
std::string AbsolutePath(const std::string& path);

}  // namespace tw::MdlCodice
