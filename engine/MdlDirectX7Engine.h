#pragma once

#include <cstdint>
#include <string>

#include "playlist/PlayEntry.h"

namespace tw {

// Playing an entry reaches the music engine through SongEngine; in the player
// that is the module MdlDirectX7.
class MdlDirectX7Engine : public SongEngine {
 public:
  void LoadSong(const std::string& fileName) override;
  void SetVolume(std::uint8_t level) override;
  void PlaySong() override;
  std::int32_t GetDuration() override;
};

}  // namespace tw
