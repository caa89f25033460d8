#pragma once

#include <QString>
#include <string_view>

namespace tw {

// Bytes from the file system or a song (a path, a file's name, a track's
// name) as text to show, read by the one decoder of outside text
// (common/TextDecoder.h): UTF-8 when they are, else a detected East Asian or
// Cyrillic encoding, else Windows-1252, the encoding older Western names were
// mostly written in, so "caf\xe9.mid" shows as "café.mid" rather than as a
// replacement mark, each part of a path on its own (DecodeFileName).
// Control characters (a line end in a name) show as their pictures ("␊"),
// so that one name stays one line. For showing only: the bytes stay what
// names the file.
QString ShownName(std::string_view bytes);

}  // namespace tw
