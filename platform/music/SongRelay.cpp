#include "platform/music/SongRelay.h"

#include "platform/music/PlayerBoard.h"
#include "platform/music/SynthHost.h"

namespace tw {

SongRelay::SongRelay(std::shared_ptr<SynthHost> host) : host_(std::move(host)), player_(host_->SampleRate()) {
  // An idle player costs the audio thread a few tests a block.
  auto renderer = std::make_unique<Player>(host_->SampleRate());
  renderer_ = renderer.get();
  PlayerCommand attach(PlayerCommand::Kind::Attach);
  attach.owned = std::move(renderer);
  host_->Board()->Post(std::move(attach));
}

SongRelay::~SongRelay() {
  // The song it holds stops with it.
  player_.Follow();
  PlayerCommand leave(PlayerCommand::Kind::Leave, renderer_);
  leave.flag = true;
  leave.frame = host_->Board()->HeardFrame();
  leave.decision = player_.Decide();
  leave.relayDecision = player_.Decide();
  host_->Board()->Post(std::move(leave));
}

}  // namespace tw
