#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SongEngine.h"

namespace tw {

// PlayerEngine over the module MdlDirectX7: each operation is the module's
// operation of the same name (MdlDirectX7.h says what it does and raises).
// The window owns one and hands it to the play list's commands as their
// SongEngine. No state of its own; GUI thread only, as the module.
class MdlDirectX7Engine : public PlayerEngine {
 public:
  void LoadSong(const std::string& fileName) override;
  void SetVolume(std::uint8_t level) override;
  void PlaySong() override;
  std::int32_t GetDuration() override;

  void SetEngineWindow(EngineWindow* window) override;
  void InitPerformance() override;
  void GetPortNames(std::vector<std::string>& ports) override;
  void SelectPort(std::int16_t port) override;
  EngineNotification ReadNotification() override;
  void StopSong() override;
  void PauseSong(bool pause) override;
  void SeekSong(std::int16_t restart, std::int32_t percent) override;
  void SeekSeconds(std::int16_t restart, double seconds) override;
  void UseSoundFont(const std::string& fileName) override;

  bool HasSegment() const override;
  double Duration() const override;
  std::int32_t GetPosition() const override;
  double PositionSeconds() const override;
  double StartOffsetSeconds() const override;
  std::vector<LyricSyllable> SongLyrics() const override;
  double SecondsAt(std::int32_t musicTime) const override;
};

}  // namespace tw
