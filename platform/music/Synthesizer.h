#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/music/FluidHandles.h"
#include "platform/music/SongFontStack.h"

namespace tw {

class MidiOut;
class FluidOut;

// Whether bytes begin as a SoundFont does: a RIFF file of form "sfbk". Takes
// the file's first bytes (12 are enough).
bool LooksLikeSoundFont(std::span<const std::uint8_t> head) noexcept;

// One FluidSynth synthesizer with its SoundFonts loaded, ready to render.
// Made (and loaded, which takes a while for a large SoundFont) on a worker
// thread, then handed to the players' board, whose rendering thread alone
// renders and plays on it from then on; the GUI thread only stacks song
// banks on it (SongFonts), through FluidSynth's own lock.
class Synthesizer {
 public:
  // Builds the synthesizer and loads the SoundFonts in order, each later one
  // asked first for its instruments (a song's own SoundFont over the user's).
  // Throws tw::Error with the program's own sentence naming the file that
  // failed: missing, unreadable, not a SoundFont, or damaged.
  static std::unique_ptr<Synthesizer> Load(const std::vector<std::string>& soundFonts, double sampleRate);
  ~Synthesizer();
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;

  // The SoundFonts loaded, the lowest first.
  const std::vector<std::string>& SoundFonts() const noexcept { return soundFonts_; }
  MidiOut& Out() noexcept;
  // Renders frames of dry sound and effects into left and right (added to
  // nothing: overwritten), as the synthesizer's own file renderer does.
  void Write(float* left, float* right, int frames) noexcept;
  int ActiveVoices() const noexcept;
  // Every voice stops at once.
  void AllSoundsOff() noexcept;
  // Each channel's program, controllers, pitch-bend range and pitch bend as
  // old has them, for a song that goes on from one synthesizer to the next.
  // Allocates nothing: the rendering thread calls it.
  void TakeChannelsOf(const Synthesizer& old) noexcept;
  // The song banks stacked over this synthesizer's SoundFonts (see
  // SongFontStack): each synthesizer has its own, so a song's bank goes on
  // top of every new one the song plays on.
  SongFontStack& SongFonts() noexcept { return *songFonts_; }

 private:
  Synthesizer() = default;

  // Declared in the order settings, synthesizer, song banks: destroyed in
  // reverse, the banks taken off before the synthesizer goes.
  FluidSettingsPtr settings_;
  FluidSynthPtr synth_;
  std::unique_ptr<SongFontStack> songFonts_;
  std::unique_ptr<FluidOut> out_;
  std::vector<std::string> soundFonts_;
};

}  // namespace tw
