#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Lyric.h"
#include "engine/EngineNotification.h"
#include "engine/MusicPlatform.h"

namespace tw {

class EngineWindow;

// The music engine's operations that playing an entry uses (the play list's
// PlayEntry, OpenFiles). The play list's tests record them.
class SongEngine {
 public:
  virtual ~SongEngine() = default;
  virtual void LoadSong(const std::string& fileName) = 0;
  virtual void SetVolume(std::uint8_t level) = 0;
  virtual void PlaySong() = 0;
  virtual std::int32_t GetDuration() = 0;
};

// Everything the player window asks of the engine: the play list's part
// above and the rest of the transport, the ports, the notifications, the
// SoundFont, and the song's length, place and words. It is the window's one
// route into the engine; the desktop's features reach the engine only
// through the window's own operations (FrmPlayer), never through this.
// The player implements it over the module MdlDirectX7 with
// MdlDirectX7Engine, where each operation is documented. GUI thread only.
class PlayerEngine : public SongEngine {
 public:
  // The window's links: the engine's reaches into it (nullptr unlinks), and
  // the first performance of its load.
  virtual void SetEngineWindow(EngineWindow* window) = 0;
  virtual void InitPerformance() = 0;

  virtual void GetPortNames(std::vector<std::string>& ports) = 0;
  virtual void SelectPort(std::int16_t port) = 0;
  virtual EngineNotification ReadNotification() = 0;

  virtual void StopSong() = 0;
  virtual void PauseSong(bool pause) = 0;
  virtual void SeekSong(std::int16_t restart, std::int32_t percent) = 0;
  virtual void SeekSeconds(std::int16_t restart, double seconds) = 0;
  virtual void UseSoundFont(const std::string& fileName) = 0;

  // Reading the song; they change nothing.
  virtual bool HasSegment() const = 0;
  virtual double Duration() const = 0;
  virtual std::int32_t GetPosition() const = 0;
  virtual double PositionSeconds() const = 0;
  virtual double StartOffsetSeconds() const = 0;
  virtual std::vector<LyricSyllable> SongLyrics() const = 0;
  virtual double SecondsAt(std::int32_t musicTime) const = 0;
};

}  // namespace tw
