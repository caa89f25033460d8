#pragma once

#include <cstdint>
#include <string>

namespace tw {

// The music engine's operations that playing an entry uses (the play list's
// PlayEntry, OpenFiles). The player links them to the module MdlDirectX7
// through MdlDirectX7Engine; the play list's tests record them.
class SongEngine {
 public:
  virtual ~SongEngine() = default;
  virtual void LoadSong(const std::string& fileName) = 0;
  virtual void SetVolume(std::uint8_t level) = 0;
  virtual void PlaySong() = 0;
  virtual std::int32_t GetDuration() = 0;
};

}  // namespace tw
