#include "platform/music/SynthHost.h"

#include "platform/music/SongFontStack.h"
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
  places.reserve(candidates.size());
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
  bool replaces = false;
  std::string warning;
  {
    // The song's bank goes on top before the new synthesizer renders
    // anything: a song that started while the SoundFont loaded plays its first
    // note with its own bank, and a SoundFont the user drops keeps the playing
    // song's bank on top. The GUI thread's stacking waits meanwhile, so that
    // it never stacks on a synthesizer about to be released.
    std::lock_guard lock(bankMutex_);
    if (bank_) {
      warning = synth->SongFonts().Stack(bank_);
    }
    Synthesizer* const fresh = synth.get();
    replaces = installed_ != nullptr;
    board_->Install(std::move(synth));
    installed_ = fresh;
    // Only the first synthesizer's refusal is news: on a later one the same
    // bank was already said at its song's start (or on the first).
    if (replaces) {
      warning.clear();
    }
  }
  if (!warning.empty()) {
    // Said as the engine says a bank refused at the song's start, which plays on.
    loader_->Tell({.stopsSong = false, .text = warning, .title = "Attenzione"});
  }
  // The old synthesizer comes back from the rendering thread and is released
  // by the next thread that posts to the board (or by this one, at once, when
  // nothing renders).
  if (!replaces && output_) {
    output_->Begin();
  }
}

std::string SynthHost::StackSongBank(const std::shared_ptr<const SongBank>& bank) {
  std::lock_guard lock(bankMutex_);
  bank_ = bank;
  if (installed_ == nullptr) {
    return {};  // the SoundFont still loads (or failed, and nothing plays)
  }
  return installed_->SongFonts().Stack(bank);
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
  // This thread renders for the length of the call; between two calls,
  // commands take effect as they are posted.
  board_->Claim();
  Fill(left, right, frames);
  board_->Release();
}

void SynthHost::Fill(float* left, float* right, int frames) noexcept {
  board_->Render(left, right, frames);
  gain_.Apply(left, right, frames);
  limiter_.Apply(left, right, frames);
}

void SynthHost::OutputClosed() noexcept {
  // Whatever still rings (a voice past the longest tail) must not come back
  // with the next song. Nothing renders now: the board applies it at once.
  try {
    board_->AllSoundsOff();
  } catch (...) {  // NOLINT(bugprone-empty-catch): only an Attach can be refused
  }
  limiter_.Reset();
}

}  // namespace tw
