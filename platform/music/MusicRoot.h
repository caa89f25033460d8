#pragma once

#include <cstdint>
#include <memory>

#include "engine/MusicPlatform.h"

namespace tw {

class ChannelRegistry;
class NotifyChannel;
class SongRelay;
class SynthHost;

class MusicRoot final : public DirectX7 {
 public:
  explicit MusicRoot(std::shared_ptr<SynthHost> host);
  ~MusicRoot() override;
  std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate() override;
  std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate() override;
  // The first receiver named also gets a channel of its own for the
  // synthesizer's news (a SoundFont that fails, and what plays instead): its
  // DXCallback reads a notification, which delivers the news as an error.
  std::int32_t CreateEvent(DirectXEvent* receiver) override;
  void UseSoundFont(const std::string& fileName) override;

 private:
  std::shared_ptr<SynthHost> host_;
  std::shared_ptr<ChannelRegistry> channels_;
  std::shared_ptr<NotifyChannel> notices_;
  // A song's last frames across the performances' turns.
  std::shared_ptr<SongRelay> relay_;
};

}  // namespace tw
