#include "platform/music/PlayerDeck.h"

#include <algorithm>
#include <utility>

#include "common/Error.h"
#include "platform/music/NotifyChannel.h"
#include "platform/music/Synthesizer.h"

namespace tw {

PlayerCommand::PlayerCommand() = default;
PlayerCommand::PlayerCommand(Kind k, Player* p) : kind(k), player(p) {}
PlayerCommand::~PlayerCommand() = default;
PlayerCommand::PlayerCommand(PlayerCommand&& other) noexcept = default;
PlayerCommand& PlayerCommand::operator=(PlayerCommand&& other) noexcept = default;

PlayerDeck::PlayerDeck() = default;
PlayerDeck::~PlayerDeck() = default;

void PlayerDeck::Post(PlayerCommand command) {
  std::lock_guard lock(postMutex_);
  // Counted here, where it can still be refused: the rendering thread cannot.
  if (command.kind == PlayerCommand::Kind::Attach) {
    if (attached_ == kMaxPlayers) {
      throw Error(kErrPlatform, "Troppe esecuzioni aperte sul sintetizzatore.");
    }
    ++attached_;
  } else if (command.kind == PlayerCommand::Kind::Leave) {
    --attached_;
  }
  if (!claimed_) {
    // Nothing renders: this thread stands in for it. The ring is empty (the
    // last Release applied what waited), so the order is kept.
    Apply(command);
    return;
  }
  PlayerCommand back;
  while (returns_.Pop(back)) {
    back = PlayerCommand();
  }
  Pump();
  if (!overflow_.empty() || !commands_.Push(command)) {
    overflow_.push_back(std::move(command));
  }
  overflowing_.store(!overflow_.empty(), std::memory_order_release);
  Wake();
}

void PlayerDeck::Collect() {
  std::lock_guard lock(postMutex_);
  PlayerCommand back;
  while (returns_.Pop(back)) {
    back = PlayerCommand();
  }
  Pump();
}

void PlayerDeck::Pump() {
  while (!overflow_.empty() && commands_.Push(overflow_.front())) {
    overflow_.pop_front();
  }
  overflowing_.store(!overflow_.empty(), std::memory_order_release);
}

void PlayerDeck::Claim() {
  std::lock_guard lock(postMutex_);
  Publish();
  claimed_ = true;
}

void PlayerDeck::Release() {
  std::lock_guard lock(postMutex_);
  claimed_ = false;
  PlayerCommand command;
  while (commands_.Pop(command)) {
    Apply(command);
    command = PlayerCommand();
  }
  for (PlayerCommand& waiting : overflow_) {
    Apply(waiting);
  }
  overflow_.clear();
  overflowing_.store(false, std::memory_order_release);
  while (returns_.Pop(command)) {
    command = PlayerCommand();
  }
}

void PlayerDeck::Drain() noexcept {
  PlayerCommand command;
  // What a command replaces goes back with it; with no room to hand it
  // back, the rest wait for the next block.
  while (returns_.HasRoom() && commands_.Pop(command)) {
    Apply(command);
    returns_.Push(command);
  }
}

bool PlayerDeck::NothingPosted() const noexcept {
  return commands_.Empty() && !overflowing_.load(std::memory_order_acquire);
}

bool PlayerDeck::PlayersBusy() const noexcept {
  if (silence_ != 0) {
    return true;
  }
  return std::any_of(players_.begin(), players_.begin() + static_cast<std::ptrdiff_t>(playerCount_),
                     [](const std::unique_ptr<Player>& p) { return p->Busy(); });
}

void PlayerDeck::ApplyOwn(PlayerCommand&) noexcept {}

void PlayerDeck::Apply(PlayerCommand& c) noexcept {
  using Kind = PlayerCommand::Kind;
  switch (c.kind) {
    case Kind::None:
      return;
    case Kind::Attach:
      // More players than the deck holds were refused as they were posted.
      if (c.owned && playerCount_ < kMaxPlayers) {
        players_[playerCount_++] = std::move(c.owned);
      }
      return;
    case Kind::Leave:
      ApplyLeave(c);
      return;
    case Kind::Start:
      if (c.relay != nullptr) {
        c.spare = c.player->Adopt(c.relay->TakeFinishingAs(c.relayDecision));
      }
      c.instance = c.player->StartAs(std::move(c.instance), c.frame, c.anchor, c.decision);
      return;
    case Kind::Stop:
      c.player->StopAs(c.target.get(), c.frame, c.flag);
      return;
    case Kind::Silence:
      c.player->AddSilence(c.channels);
      return;
    case Kind::EndNotice:
      c.player->SetEndNotice(c.value);
      return;
    case Kind::Notify:
      c.player->EnableNotifications();
      return;
    case Kind::Channel:
      c.channel = c.player->SwapChannel(std::move(c.channel));
      return;
    case Kind::Install:
    case Kind::SoundsOff:
    case Kind::Message:
      ApplyOwn(c);
      return;
  }
}

void PlayerDeck::ApplyLeave(PlayerCommand& c) noexcept {
  Player& p = *c.player;
  std::uint16_t silence = c.channels;
  c.channel = p.SwapChannel(nullptr);
  if (c.flag) {
    // The performance goes: its song stops, but a song told as ended plays
    // its last frames on in the relay (when there is one).
    p.StopAs(p.Current().get(), c.frame, c.decision.currentFinishing);
    std::shared_ptr<Instance> finishing = p.TakeFinishingAs(c.relayDecision);
    if (finishing && c.relay != nullptr) {
      c.spare = c.relay->Adopt(std::move(finishing));
    } else if (finishing) {
      finishing->state = InstanceState::Stopped;
      silence |= finishing->data->channels;
      c.spare = std::move(finishing);
    }
  } else if (const std::shared_ptr<Instance>& current = p.Current();
             current && current->state == InstanceState::Playing) {
    // The performance moves to another output: what sounds here is silenced.
    silence |= current->data->channels;
  }
  silence_ |= static_cast<std::uint16_t>(silence | p.TakeSilence());
  for (std::size_t i = 0; i < playerCount_; ++i) {
    if (players_[i].get() == &p) {
      c.owned = std::move(players_[i]);
      players_[i] = std::move(players_[--playerCount_]);
      break;
    }
  }
}

}  // namespace tw
