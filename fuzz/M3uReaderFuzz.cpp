#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/Error.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistWindow.h"

namespace {

// Only the rows matter to the reader; the rest of the window is inert.
class RowsOnly : public tw::PlaylistWindow {
public:
  void AddListRow(const std::string& name) override { rows.push_back(name); }
  void ClearListRows() override { rows.clear(); }
  int ListRowCount() override { return static_cast<int>(rows.size()); }
  void SelectListRow(int) override {}
  void SetTxtFile(const std::string&) override {}
  void SetTxtDurata(const std::string&) override {}
  void SetButtonValue(TransportButton, std::int16_t) override {}
  void SetTimer1Enabled(bool) override {}
  float ImgVolumeLeft() override { return 0; }
  float ImgVolumeWidth() override { return 0; }
  float LnVolumeX1() override { return 0; }
  float LnVolumeX2() override { return 0; }
  void SetCmbPortEnabled(bool) override {}

  std::vector<std::string> rows;
};

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (int i = 1; i <= tw::MdlCodice::EntryCount; ++i) {
    paths.push_back(tw::MdlCodice::Entry(i).Path);
  }
  return paths;
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

// Reads arbitrary bytes as a play list, then checks that the rows match the
// entries, that every entry is a trimmed path line, and that writing the list
// and reading it back gives the same entries.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mc = tw::MdlCodice;
  mc::ResetForTests();
  RowsOnly window;
  try {
    mc::AddPlaylistLines(window, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tw::Error&) {
    // A refused line ends the reading; what was added before it stays.
  }
  Check(window.rows.size() == static_cast<std::size_t>(mc::EntryCount));
  const std::vector<std::string> paths = Paths();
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
  Check(Paths() == paths);
  mc::ResetForTests();
  return 0;
}
