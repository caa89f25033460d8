#pragma once

#include <memory>
#include <string>

#include "engine/MusicPlatform.h"

namespace tw {

class MusicLoader final : public DirectMusicLoader {
 public:
  // Reads the file afresh every time: nothing is cached.
  std::shared_ptr<DirectMusicSegment> LoadSegment(const std::string& fileName) override;
};

}  // namespace tw
