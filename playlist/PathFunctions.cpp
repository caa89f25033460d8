/*
 * Splits paths into folder, name and extension with one backward scan. The path is limited to
 * 16-bit lengths, and the result is a 1-based stop position. The file also joins a relative path
 * to the working folder.
 */
#include "playlist/PathFunctions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "common/Error.h"

namespace tw::MdlCodice {

namespace {

// The 1-based position where the backward scan stops.
std::size_t ScanBack(const std::string& text, char separator) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    RaiseOverflow();
  }
  if (text.size() < 2) {
    // The scan's first step would read position 0 (or -1 for an empty text).
    RaiseInvalidArgument();
  }
  // "/music/song.mid" (15 bytes): p falls from 15 until text[p - 1] is "/", at index 6. The scan
  // returns 7, so FolderOf gives "/music/" and FileNameOf gives "song.mid".
  std::size_t p = text.size();
  do {
    --p;
  } while (p != 1 && text[p - 1] != separator);
  return p;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, ScanBack(path, '/')); }

std::string FileNameOf(const std::string& path) {
  const std::size_t p = ScanBack(path, '/');
  return p == 1 ? path : path.substr(p);
}

// The position counts from 1, so subtracting 1 starts at the separator itself: the "." of
// "song.mid" gives ".MID".
std::string ExtensionOf(const std::string& text) { return UpperCase(text.substr(ScanBack(text, '.') - 1)); }

bool IsAbsolutePath(const std::string& path) noexcept { return !path.empty() && path.front() == '/'; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || IsAbsolutePath(path)) {
    return path;
  }
  // Starts with 4096 bytes and doubles on ERANGE until the folder fits; any other failure returns
  // the path unchanged.
  std::string cwd(4096, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) {
      return path;
    }
    cwd.resize(cwd.size() * 2);
  }
  // Cuts the buffer at the terminator getcwd wrote.
  cwd.resize(cwd.find('\0'));
  // The root folder already ends in "/", so "a.mid" becomes "/a.mid", not "//a.mid".
  return cwd == "/" ? cwd + path : cwd + "/" + path;
}

}  // namespace tw::MdlCodice
