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
  // The first receiver named also opens the channel through which a SoundFont
  // that fails while a song waits for it is shown to the user.
  std::int32_t CreateEvent(DirectXEvent* receiver) override;

 private:
  std::shared_ptr<SynthHost> host_;
  std::shared_ptr<ChannelRegistry> channels_;
  std::shared_ptr<NotifyChannel> loadFailure_;
  // A song's last frames across the performances' turns.
  std::shared_ptr<SongRelay> relay_;
};

}  // namespace tw
