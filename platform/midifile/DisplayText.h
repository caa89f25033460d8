#pragma once

#include <string>
#include <string_view>

namespace tw {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes) noexcept;

// Text bytes of a MIDI file as UTF-8 for display: the bytes themselves when
// they are valid UTF-8, else read as Windows-1252, the code page the older
// tools wrote (Latin-1 with printable characters in 0x80..0x9F; its five
// unassigned bytes are taken as Latin-1's control characters there).
std::string DisplayText(std::string_view bytes);

// The same for bytes already known not to be UTF-8.
std::string Utf8FromWindows1252(std::string_view bytes);

}  // namespace tw
