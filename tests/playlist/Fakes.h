#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Error.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlayEntry.h"
#include "playlist/PlaylistWindow.h"

namespace tw::test {

// One log of what the window and the engine were asked to do, in order.
using CallLog = std::vector<std::string>;

// The paths of the play list's entries, in order.
inline std::vector<std::string> EntryPaths() {
  std::vector<std::string> paths;
  for (int i = 1; i <= MdlCodice::EntryCount; ++i) {
    paths.push_back(MdlCodice::Entry(i).Path);
  }
  return paths;
}

// A window whose selection, panel, buttons, timer, knob and port box ignore
// what they are told; what it does with the list's rows is left to a subclass.
class InertWindow : public PlaylistWindow {
 public:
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
};

// Keeps the list's rows and nothing else: enough for reading and writing lists.
class RowsOnlyWindow : public InertWindow {
 public:
  void AddListRow(const std::string& name) override { rows.push_back(name); }
  void ClearListRows() override { rows.clear(); }
  int ListRowCount() override { return static_cast<int>(rows.size()); }
  void RemoveListRow(int row) override { rows.erase(rows.begin() + row); }

  std::vector<std::string> rows;
};

// The list's rows kept as RowsOnlyWindow keeps them; what the selection, the
// panel, the buttons and the timer are told is kept and logged in order; the
// volume knob stands where the window designs it.
class FakePlaylistWindow : public RowsOnlyWindow {
 public:
  explicit FakePlaylistWindow(CallLog& log) : log_(log) {}

  void SelectListRow(int row) override {
    selectedRow = row;
    log_.push_back("SelectListRow " + std::to_string(row));
  }
  void SetTxtFile(const std::string& text) override {
    txtFile = text;
    log_.push_back("TxtFile " + text);
  }
  void SetTxtDurata(const std::string& text) override {
    txtDurata = text;
    log_.push_back("TxtDurata " + text);
  }
  void SetButtonValue(TransportButton button, std::int16_t value) override {
    const char* names[] = {"CmdPlay", "CmdPause", "CmdStop"};
    const auto index = static_cast<int>(button);
    values[index] = value;
    log_.push_back(std::string(names[index]) + " " + std::to_string(value));
  }
  void SetTimer1Enabled(bool enabled) override {
    timer1 = enabled;
    log_.push_back(std::string("Timer1 ") + (enabled ? "on" : "off"));
  }
  float ImgVolumeLeft() override { return knobLeft; }
  float ImgVolumeWidth() override { return knobWidth; }
  float LnVolumeX1() override { return trackX1; }
  float LnVolumeX2() override { return trackX2; }
  void SetCmbPortEnabled(bool enabled) override { cmbPortEnabled = enabled; }

  int selectedRow = -1;
  std::string txtFile;
  std::string txtDurata;
  std::int16_t values[3] = {0, 0, -1};  // Play, Pause, Stop: Stopped at start
  bool timer1 = false;
  bool cmbPortEnabled = true;
  // The window's volume slider as designed: the knob at its start place.
  float knobLeft = 3180;
  float knobWidth = 630;
  float trackX1 = 1200;
  float trackX2 = 5400;

 private:
  CallLog& log_;
};

class FakeSongEngine : public SongEngine {
 public:
  explicit FakeSongEngine(CallLog& log) : log_(log) {}

  void LoadSong(const std::string& fileName) override {
    log_.push_back("LoadSong " + fileName);
    if (failLoad) {
      throw Error(kErrFileNotFound, "Impossibile trovare il file " + fileName + ".");
    }
    loaded = fileName;
  }
  void SetVolume(std::uint8_t level) override { log_.push_back("SetVolume " + std::to_string(level)); }
  void PlaySong() override { log_.push_back("PlaySong"); }
  std::int32_t GetDuration() override {
    log_.push_back("GetDuration");
    return duration;
  }

  bool failLoad = false;
  std::int32_t duration = 0;
  std::string loaded;

 private:
  CallLog& log_;
};

}  // namespace tw::test
