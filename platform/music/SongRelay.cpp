#include "platform/music/SongRelay.h"

#include <mutex>

#include "platform/music/PlayerBoard.h"
#include "platform/music/SynthHost.h"

namespace tw {

SongRelay::SongRelay(std::shared_ptr<SynthHost> host) : host_(std::move(host)), player_(host_->SampleRate()) {
  // An idle player costs the audio thread a few tests a block.
  host_->Board()->Attach(&player_);
}

SongRelay::~SongRelay() {
  std::shared_ptr<Instance> finishing;
  std::uint16_t silence = 0;
  {
    std::lock_guard lock(host_->Board()->Mutex());
    finishing = player_.TakeFinishing();
    if (finishing) {
      finishing->state = InstanceState::Stopped;
      silence = finishing->data->channels;
    }
    silence |= player_.TakeSilence();
  }
  host_->Board()->Detach(&player_, silence);
}

}  // namespace tw
