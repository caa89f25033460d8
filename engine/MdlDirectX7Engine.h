#pragma once

#include <cstdint>
#include <string>

#include "engine/SongEngine.h"

namespace tw {

// SongEngine over the module MdlDirectX7: what the window hands to the play
// list's commands. No state of its own; GUI thread only, as the module.
class MdlDirectX7Engine : public SongEngine {
 public:
  void LoadSong(const std::string& fileName) override;
  void SetVolume(std::uint8_t level) override;
  void PlaySong() override;
  std::int32_t GetDuration() override;
};

}  // namespace tw
