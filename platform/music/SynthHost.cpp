#include "platform/music/SynthHost.h"

#include "platform/music/Synthesizer.h"

namespace tw {

namespace {

std::vector<SoundFontPlace> PlacesFor(const SynthHost::Options& options) {
  if (options.searchWithFallBack) {
    return SoundFontSearchOrder(options.soundFont, RememberedSoundFont());
  }
  if (!options.soundFont.empty()) {
    return {{options.soundFont, true}};
  }
  std::vector<SoundFontPlace> places;
  const std::vector<std::string> candidates = SoundFontCandidates();
  // $TUNEWHEEL_SOUNDFONT, when set, is the only candidate, and named.
  const bool named = candidates.size() == 1;
  for (const std::string& path : candidates) {
    places.push_back({path, named});
  }
  return places;
}

}  // namespace

SynthHost::SynthHost(const Options& options)
    : sampleRate_(options.sampleRate),
      kind_(options.output),
      board_(std::make_shared<PlayerBoard>()),
      limiter_(options.sampleRate) {
  if (kind_ == Output::Device) {
    output_ = std::make_unique<AudioOutput>(static_cast<AudioSource&>(*this), sampleRate_,
                                            options.quietBeforeClosing);
  }
  loader_ = std::make_unique<SoundFontLoader>(
      PlacesFor(options), options.searchWithFallBack, sampleRate_,
      [this](std::unique_ptr<Synthesizer> synth) { Install(std::move(synth)); });
}

SynthHost::~SynthHost() {
  // The loader first (it installs into the board and starts the output),
  // then the output, whose threads render from the board.
  loader_.reset();
  output_.reset();
}

void SynthHost::Install(std::unique_ptr<Synthesizer> synth) {
  // The old synthesizer is released here, on the loader's thread, outside the lock.
  std::unique_ptr<Synthesizer> old = board_->Install(std::move(synth));
  if (!old && output_) {
    output_->Begin();
  }
}

void SynthHost::WaitReady() {
  loader_->WaitReady();
  if (output_) {
    output_->WaitTried();
  }
}

void SynthHost::RequestOutput() {
  if (loader_->SongStarts() && output_) {
    output_->Request();
  }
}

void SynthHost::Render(float* left, float* right, int frames) {
  WaitReady();
  Fill(left, right, frames);
}

void SynthHost::Fill(float* left, float* right, int frames) noexcept {
  board_->Render(left, right, frames);
  gain_.Apply(left, right, frames);
  limiter_.Apply(left, right, frames);
}

void SynthHost::OutputClosed() noexcept {
  // Whatever still rings (a voice past the longest tail) must not come back
  // with the next song.
  board_->AllSoundsOff();
  limiter_.Reset();
}

}  // namespace tw
