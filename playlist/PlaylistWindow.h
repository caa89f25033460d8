#pragma once

#include <cstdint>
#include <string>

namespace tw {

// The play list's reaches into the player window: the rows of LstFiles, the
// information panel, the transport buttons' Value, Timer1, the volume knob's
// place and the port box. The window implements this; tests use a fake.
// Called on the GUI thread only.
class PlaylistWindow {
 public:
  enum class TransportButton { CmdPlay, CmdPause, CmdStop };

  virtual ~PlaylistWindow() = default;

  // LstFiles: rows counted from 0; the list box does not sort.
  virtual void AddListRow(const std::string& name) = 0;
  virtual void ClearListRows() = 0;
  virtual int ListRowCount() = 0;
  virtual void RemoveListRow(int row) = 0;
  virtual void SelectListRow(int row) = 0;

  // The read-only text boxes TxtFile and TxtDurata.
  virtual void SetTxtFile(const std::string& text) = 0;
  virtual void SetTxtDurata(const std::string& text) = 0;

  // Writes a toggle's Value (-1 pressed, 0 released): it repaints the button
  // and raises no Click.
  virtual void SetButtonValue(TransportButton button, std::int16_t value) = 0;

  // The position timer; engine/EngineWindow.h lists every place that
  // switches it.
  virtual void SetTimer1Enabled(bool enabled) = 0;

  // The volume knob ImgVolume and its track LnVolume, in twips.
  virtual float ImgVolumeLeft() = 0;
  virtual float ImgVolumeWidth() = 0;
  virtual float LnVolumeX1() = 0;
  virtual float LnVolumeX2() = 0;

  // The port box CmbPort.
  virtual void SetCmbPortEnabled(bool enabled) = 0;
};

}  // namespace tw
