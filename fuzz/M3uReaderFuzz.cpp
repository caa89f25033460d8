#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Error.h"
#include "fuzz/FuzzCheck.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "tests/playlist/Fakes.h"

using tw::fuzz::Check;

// Reads arbitrary bytes as a play list, then checks that the rows match the
// entries, that every entry is a trimmed path line, and that writing the list
// and reading it back gives the same entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mc = tw::MdlCodice;
  mc::ResetForTests();
  tw::test::RowsOnlyWindow window;
  try {
    mc::AddPlaylistLines(window, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tw::Error&) {
    // A refused line ends the reading; what was added before it stays.
  }
  Check(window.rows.size() == static_cast<std::size_t>(mc::EntryCount));
  const std::vector<std::string> paths = tw::test::EntryPaths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& p = paths[i];
    Check(p.size() >= 2);
    Check(p.front() != ' ' && p.back() != ' ' && p.front() != '#' && p.front() != '\'');
    Check(p.find_first_of("\r\n") == std::string::npos);
    Check(window.rows[i] == mc::FileNameOf(p));
  }

  const std::string written = mc::PlaylistFileText();
  mc::ClearEntries(window);
  mc::AddPlaylistLines(window, written);
  Check(tw::test::EntryPaths() == paths);
  mc::ResetForTests();
  return 0;
}
