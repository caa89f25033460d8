#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The local path that a file URL names, as other players write them in their
// play lists and as desktops hand them over: "file:///music/a%20b.mid" gives
// "/music/a b.mid". The scheme is matched in any letter case; the host must
// be empty or "localhost"; "file:/music/x.mid" is taken too. Percent escapes
// are decoded to their bytes (a "%" not followed by two hex digits stays as
// it is); a "?" or "#" ends the path, as in any URL. Nothing when the text
// is no such URL, names another host, or decodes to a path holding a NUL,
// which no file name can hold.
std::optional<std::string> FileUrlPath(std::string_view text);

// The file URL of an absolute path, from its bytes as the file system has
// them: "/music/a b.mid" gives "file:///music/a%20b.mid". Every byte but the
// letters, digits, "-._~" and "/" is percent-encoded (upper-case hex), so a
// name that is no UTF-8 text, or holds a line end, "?", "#" or "%", comes back
// byte for byte through FileUrlPath.
std::string FileUrlOf(std::string_view absolutePath);

}  // namespace tw
