#include "platform/music/PlayerBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/Error.h"
#include "platform/music/Chase.h"
#include "platform/music/MidiOut.h"
#include "platform/music/Player.h"
#include "platform/music/Synthesizer.h"

namespace tw {

namespace {

// FluidSynth renders in blocks of 64 frames and starts every event at a block
// boundary; the events of a block are sent just before it.
constexpr int kBlock = 64;

}  // namespace

PlayerBoard::PlayerBoard() = default;
PlayerBoard::~PlayerBoard() = default;

void PlayerBoard::Attach(Player* player) {
  std::lock_guard lock(mutex_);
  const auto end = players_.begin() + static_cast<std::ptrdiff_t>(playerCount_);
  if (std::find(players_.begin(), end, player) != end) {
    return;
  }
  if (playerCount_ == kMaxPlayers) {
    throw Error(kErrPlatform, "Troppe esecuzioni aperte sul sintetizzatore.");
  }
  players_[playerCount_++] = player;
}

void PlayerBoard::Detach(Player* player, std::uint16_t silence) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < playerCount_; ++i) {
    if (players_[i] == player) {
      players_[i] = players_[--playerCount_];
      players_[playerCount_] = nullptr;
      break;
    }
  }
  silence_ |= silence;
}

bool PlayerBoard::Idle(int& voices) {
  std::lock_guard lock(mutex_);
  if (silence_ != 0) {
    return false;
  }
  for (std::size_t i = 0; i < playerCount_; ++i) {
    if (players_[i]->Busy()) {
      return false;
    }
  }
  voices = synth_ ? synth_->ActiveVoices() : 0;
  return true;
}

bool PlayerBoard::HasSynthesizer() {
  std::lock_guard lock(mutex_);
  return synth_ != nullptr;
}

std::unique_ptr<Synthesizer> PlayerBoard::Install(std::unique_ptr<Synthesizer> synth) {
  std::lock_guard lock(mutex_);
  const std::int64_t now = frame_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < playerCount_; ++i) {
    const std::shared_ptr<Instance>& current = players_[i]->Current();
    // A song still waiting for its first block has sent nothing: its own
    // chase stands. The chase is built here, under the lock, so that no event
    // falls between the place chased and the new synthesizer's first block;
    // it costs one pass over the song's events, once per change of SoundFont.
    if (current && current->state == InstanceState::Playing && !current->waiting) {
      const double tick = players_[i]->SongTickAt(now);
      if (tick >= 0.0) {
        std::vector<SongEvent> chase =
            BuildChase(current->data->song, static_cast<std::int32_t>(std::ceil(tick)));
        current->chase.swap(chase);
        current->chaseSent = false;
      }
    }
  }
  synth_.swap(synth);
  return synth;
}

void PlayerBoard::Render(float* left, float* right, int frames) noexcept {
  std::lock_guard lock(mutex_);
  std::int64_t pos = frame_.load(std::memory_order_relaxed);
  if (!synth_) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    frame_.store(pos + frames, std::memory_order_release);
    if (!buffered_) {
      heard_.store(pos + frames, std::memory_order_release);
    }
    return;
  }
  int done = 0;
  while (done < frames) {
    const int into = static_cast<int>(pos % kBlock);
    if (into == 0) {
      if (silence_ != 0) {
        synth_->Out().Silence(silence_);
        silence_ = 0;
      }
      // An event goes to the block boundary nearest its exact frame.
      const double limit = static_cast<double>(pos) + kBlock / 2.0;
      for (std::size_t i = 0; i < playerCount_; ++i) {
        // A song that waited for the output (or the SoundFont) starts here.
        players_[i]->AnchorAt(pos);
        players_[i]->Dispatch(limit, synth_->Out());
      }
    }
    const int chunk = std::min(frames - done, kBlock - into);
    synth_->Write(left + done, right + done, chunk);
    done += chunk;
    pos += chunk;
  }
  frame_.store(pos, std::memory_order_release);
  if (!buffered_) {
    heard_.store(pos, std::memory_order_release);
  }
}

double PlayerBoard::SteadySeconds() noexcept {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t PlayerBoard::HeardFrameAt(double seconds) const noexcept {
  std::int64_t heard = heard_.load(std::memory_order_acquire);
  const double origin = origin_.load(std::memory_order_acquire);
  if (std::isnan(origin)) {
    return heard;
  }
  // The rate is written before the origin and stays while the origin does.
  const auto carried = static_cast<std::int64_t>(std::floor(origin + seconds * sampleRate_));
  const std::int64_t now = std::min(carried, frame_.load(std::memory_order_acquire));
  // Readers on several threads keep one another's floor: the clock read by
  // one never goes back for the next.
  while (now > heard && !heard_.compare_exchange_weak(heard, now, std::memory_order_acq_rel)) {
  }
  return std::max(heard, now);
}

void PlayerBoard::BeginBuffered(double sampleRate) noexcept {
  std::lock_guard lock(mutex_);
  buffered_ = true;
  sampleRate_ = sampleRate;
  origin_.store(std::nan(""), std::memory_order_release);
}

void PlayerBoard::SetLatency(std::int64_t latency, bool playing, double atSeconds) noexcept {
  std::lock_guard lock(mutex_);
  if (!buffered_) {
    return;
  }
  // The latency the server tells moves by whole writes and by its own
  // estimate of the device's clock: the heard frame only ever moves on.
  const std::int64_t heard = frame_.load(std::memory_order_relaxed) - std::max<std::int64_t>(latency, 0);
  std::int64_t given = heard_.load(std::memory_order_relaxed);
  while (heard > given && !heard_.compare_exchange_weak(given, heard, std::memory_order_acq_rel)) {
  }
  origin_.store(playing ? static_cast<double>(heard) - atSeconds * sampleRate_ : std::nan(""),
                std::memory_order_release);
}

void PlayerBoard::EndBuffered() noexcept {
  std::lock_guard lock(mutex_);
  buffered_ = false;
  origin_.store(std::nan(""), std::memory_order_release);
  heard_.store(frame_.load(std::memory_order_relaxed), std::memory_order_release);
}

void PlayerBoard::AllSoundsOff() noexcept {
  std::lock_guard lock(mutex_);
  if (synth_) {
    synth_->AllSoundsOff();
  }
}

}  // namespace tw
