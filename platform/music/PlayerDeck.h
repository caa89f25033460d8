#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/music/Player.h"
#include "platform/music/RenderRing.h"

namespace tw {

class NotifyChannel;
class Synthesizer;

// One change to the players of an output (or to its synthesizer), posted by
// any thread and applied by the thread that renders. What the change
// replaces (an instance, a player, a synthesizer, a channel, a chase) is
// moved back into the same command, which returns to be released on the
// posting side: the rendering thread frees nothing.
struct PlayerCommand {
  enum class Kind : std::uint8_t {
    None,
    Attach,     // owned: the player joins the output
    Leave,      // player leaves (owned comes back): see PlayerDeck::ApplyLeave
    Start,      // player starts instance at frame, after taking relay's finishing song when relay is set
    Stop,       // player stops target at frame (flag: the target's end was told)
    Silence,    // player silences channels at its next dispatch
    EndNotice,  // player tells ends value frames ahead
    Notify,     // player queues notifications
    Channel,    // player signals channel (the old one comes back)
    Install,    // synth becomes the synthesizer in use (the old one comes back)
    SoundsOff,  // every voice of the synthesizer stops
    Message,    // bytes go out ahead of the players' own (an external port)
  };
  PlayerCommand();
  explicit PlayerCommand(Kind k, Player* p = nullptr);
  ~PlayerCommand();
  PlayerCommand(PlayerCommand&& other) noexcept;
  PlayerCommand& operator=(PlayerCommand&& other) noexcept;

  Kind kind = Kind::None;
  Player* player = nullptr;
  Player* relay = nullptr;
  std::unique_ptr<Player> owned;
  std::shared_ptr<Instance> instance;
  std::shared_ptr<Instance> spare;
  std::shared_ptr<const Instance> target;
  std::shared_ptr<NotifyChannel> channel;
  std::unique_ptr<Synthesizer> synth;
  std::vector<std::uint8_t> bytes;
  std::int64_t frame = 0;
  double value = 0.0;
  Player::Decision decision{};
  Player::Decision relayDecision{};
  Player::Anchor anchor = Player::Anchor::Now;
  std::uint16_t channels = 0;
  bool flag = false;
};

// The players of one output (the built-in synthesizer, or an external port)
// and the commands that change them.
//
// Threads: the players belong to the output's rendering thread while one
// runs (Claim to Release): other threads post commands into a bounded ring,
// which that thread drains before each block it renders (Drain), and what
// the commands replace comes back on a second ring, to be released by the
// next thread that posts or collects. The rendering thread takes no lock and
// frees nothing. While none runs (the output closed, the SoundFont not loaded
// yet, offline rendering between two blocks), the thread that posts applies
// the command at once, after any still waiting, so commands take effect in
// the order posted either way. Posting threads take turns under a lock of
// their own, never the rendering thread's; a ring found full (a rendering
// thread held up) keeps later commands in a list of the posting side, in
// order, which the next Post or Collect moves on once there is room (the
// performance collects at each read of its clock, the audio output at each
// look whether it is still needed).
class PlayerDeck {
 public:
  PlayerDeck();
  virtual ~PlayerDeck();
  PlayerDeck(const PlayerDeck&) = delete;
  PlayerDeck& operator=(const PlayerDeck&) = delete;

  // Any thread but the rendering one. Throws tw::Error when an Attach would
  // bring more players than the deck holds.
  void Post(PlayerCommand command);
  // Releases what the rendering thread has handed back, and moves waiting
  // commands into the ring. Any thread but the rendering one.
  void Collect();

  // A rendering thread is about to run (Claim) or has ended (Release: what it
  // left waiting is applied here). Called by the thread that starts and ends
  // it, or by the rendering thread itself before its first and after its
  // last Drain.
  void Claim();
  void Release();

 protected:
  static constexpr std::size_t kMaxPlayers = 32;

  // The rendering thread (or the poster while none runs): applies the
  // commands waiting, in order.
  void Drain() noexcept;
  // Nothing waits in the ring or the posting side's list.
  bool NothingPosted() const noexcept;
  // A rendering thread owns the players; call with postMutex_ held.
  bool ClaimedLocked() const noexcept { return claimed_; }
  // Something plays or waits to be silenced. Rendering thread.
  bool PlayersBusy() const noexcept;
  // An output's own kinds (Install, SoundsOff, Message); on the thread that applies.
  virtual void ApplyOwn(PlayerCommand& command) noexcept;
  // A command waits for the rendering thread: wake it if it sleeps.
  virtual void Wake() noexcept {}
  // A rendering thread is about to take the players: what it will tell is
  // told now, from the state it takes over. Under postMutex_.
  virtual void Publish() noexcept {}

  // The rendering thread's (the poster's while none runs).
  std::array<std::unique_ptr<Player>, kMaxPlayers> players_{};
  std::size_t playerCount_ = 0;
  std::uint16_t silence_ = 0;  // channels to silence before the next block

  // The posting side's lock; the rendering thread never takes it.
  mutable std::mutex postMutex_;

 private:
  void Apply(PlayerCommand& command) noexcept;
  void ApplyLeave(PlayerCommand& command) noexcept;
  void Pump();

  static constexpr std::size_t kRingSize = 256;
  RenderRing<PlayerCommand, kRingSize> commands_;
  RenderRing<PlayerCommand, kRingSize> returns_;
  std::deque<PlayerCommand> overflow_;  // under postMutex_
  bool claimed_ = false;                // under postMutex_
  std::size_t attached_ = 0;            // players posted and not left; under postMutex_
  std::atomic<bool> overflowing_{false};
};

}  // namespace tw
