#include "platform/music/PlayerBoard.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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

bool PlayerBoard::Idle(int& voices) {
  Collect();
  std::lock_guard lock(postMutex_);
  if (!NothingPosted()) {
    return false;
  }
  // The rendering thread's word, as of its last buffer; a board nobody
  // renders is this thread's to read while it holds the posting lock.
  if (!ClaimedLocked()) {
    if (PlayersBusy()) {
      return false;
    }
    voices = synth_ ? synth_->ActiveVoices() : 0;
    return true;
  }
  if (busy_.load(std::memory_order_acquire)) {
    return false;
  }
  voices = voices_.load(std::memory_order_acquire);
  return true;
}

void PlayerBoard::Install(std::unique_ptr<Synthesizer> synth) {
  PlayerCommand c(PlayerCommand::Kind::Install);
  c.synth = std::move(synth);
  Post(std::move(c));
}

void PlayerBoard::AllSoundsOff() { Post(PlayerCommand(PlayerCommand::Kind::SoundsOff)); }

void PlayerBoard::ApplyOwn(PlayerCommand& c) noexcept {
  switch (c.kind) {
    case PlayerCommand::Kind::Install:
      synth_.swap(c.synth);
      if (synth_ && c.synth) {
        // A song already under way needs no chase on the new synthesizer:
        // its channels are set as the old one had them, before its next block.
        synth_->TakeChannelsOf(*c.synth);
      }
      return;
    case PlayerCommand::Kind::SoundsOff:
      if (synth_) {
        synth_->AllSoundsOff();
      }
      return;
    default:
      return;
  }
}

void PlayerBoard::Render(float* left, float* right, int frames) noexcept {
  std::int64_t pos = frame_.load(std::memory_order_relaxed);
  if (!synth_) {
    Drain();
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    frame_.store(pos + frames, std::memory_order_release);
    if (!buffered_.load(std::memory_order_relaxed)) {
      heard_.store(pos + frames, std::memory_order_release);
    }
    Publish();
    return;
  }
  int done = 0;
  while (done < frames) {
    const int into = static_cast<int>(pos % kBlock);
    if (into == 0) {
      // Commands take effect at the block boundary, like the events.
      Drain();
      if (!synth_) {
        // A command took the synthesizer away (never today): the rest is silent.
        std::fill(left + done, left + frames, 0.0f);
        std::fill(right + done, right + frames, 0.0f);
        pos += frames - done;
        break;
      }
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
  if (!buffered_.load(std::memory_order_relaxed)) {
    heard_.store(pos, std::memory_order_release);
  }
  Publish();
}

void PlayerBoard::Publish() noexcept {
  voices_.store(synth_ ? synth_->ActiveVoices() : 0, std::memory_order_relaxed);
  busy_.store(PlayersBusy(), std::memory_order_release);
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
  const auto carried =
      static_cast<std::int64_t>(std::floor(origin + seconds * sampleRate_.load(std::memory_order_relaxed)));
  const std::int64_t now = std::min(carried, frame_.load(std::memory_order_acquire));
  // Readers on several threads keep one another's floor: the clock read by
  // one never goes back for the next.
  while (now > heard && !heard_.compare_exchange_weak(heard, now, std::memory_order_acq_rel)) {
  }
  return std::max(heard, now);
}

void PlayerBoard::BeginBuffered(double sampleRate) noexcept {
  sampleRate_.store(sampleRate, std::memory_order_relaxed);
  origin_.store(std::nan(""), std::memory_order_release);
  buffered_.store(true, std::memory_order_release);
}

void PlayerBoard::SetLatency(std::int64_t latency, bool playing, double atSeconds) noexcept {
  if (!buffered_.load(std::memory_order_acquire)) {
    return;
  }
  // The latency the server tells moves by whole writes and by its own
  // estimate of the device's clock: the heard frame only ever moves on.
  const std::int64_t heard = frame_.load(std::memory_order_relaxed) - std::max<std::int64_t>(latency, 0);
  std::int64_t given = heard_.load(std::memory_order_relaxed);
  while (heard > given && !heard_.compare_exchange_weak(given, heard, std::memory_order_acq_rel)) {
  }
  origin_.store(playing ? static_cast<double>(heard) - atSeconds * sampleRate_.load(std::memory_order_relaxed)
                        : std::nan(""),
                std::memory_order_release);
}

void PlayerBoard::EndBuffered() noexcept {
  buffered_.store(false, std::memory_order_release);
  origin_.store(std::nan(""), std::memory_order_release);
  heard_.store(frame_.load(std::memory_order_relaxed), std::memory_order_release);
}

}  // namespace tw
