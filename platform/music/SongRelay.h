#pragma once

#include <memory>

#include "platform/music/Player.h"

namespace tw {

class SynthHost;

// Where a song on the synthesizer plays its last frames once its performance
// is gone. The engine makes a new performance at every stop, a song's end
// included; a song whose end was told ahead of its last frame (so that the
// next one can begin exactly there) must not be cut by that. Its performance
// hands it here as it goes; the next performance to start a song takes it
// back and starts its own song at that song's last frame. Made by the root,
// one for all its performances; GUI thread only.
//
// Like a performance it is two players: its own (Held), which keeps the
// song's clock and decides, and the board's (Renderer), which the audio
// thread moves along; the performances hand songs over in both, the board's
// through their commands.
class SongRelay {
 public:
  explicit SongRelay(std::shared_ptr<SynthHost> host);
  ~SongRelay();
  SongRelay(const SongRelay&) = delete;
  SongRelay& operator=(const SongRelay&) = delete;

  // The player that holds the song meanwhile, on the GUI thread.
  Player& Held() noexcept { return player_; }
  // Its twin on the board: named in commands, never touched here.
  Player* Renderer() const noexcept { return renderer_; }

 private:
  std::shared_ptr<SynthHost> host_;
  Player player_;
  Player* renderer_ = nullptr;
};

}  // namespace tw
