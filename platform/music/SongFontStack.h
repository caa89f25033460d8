#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/FluidHandles.h"

namespace tw {

// The sound bank a song brings with it (an RMI file's embedded SoundFont or
// DLS bank), copied out of the file so that it outlives the file's bytes.
struct SongBank {
  bool Dls = false;
  std::vector<std::uint8_t> Bytes;  // the whole embedded file
  std::int32_t BankOffset = 1;      // the song reaches the bank's bank b at b + BankOffset
  bool Truncated = false;           // the file ended inside it
};

// Before the synthesizer loads its first SoundFont: FluidSynth's own
// SoundFont loader, reading through file callbacks that also take a bank
// held in memory (see MemoryFontName). Files read as FluidSynth reads them.
void InstallMemoryFontLoader(fluid_synth_t* synth, fluid_settings_t* settings);

// The name under which that loader reads bytes held in memory; they must
// stay alive and unchanged while the SoundFont is loaded.
std::string MemoryFontName(const std::uint8_t* data, std::size_t size);

// A song's own bank stacked over the user's SoundFont, for that song only:
// the song that brings one plays with it on top (its banks shifted by the
// offset), the next song without one plays with the user's SoundFont alone.
//
// Threads: the GUI thread only, once the synthesizer is ready. Loading takes
// FluidSynth's own lock for as long as the bank takes to read, so the audio
// thread waits that long at the song's start (a song's change, where a
// moment's gap is heard anyway); the players never wait for it.
class SongFontStack {
 public:
  explicit SongFontStack(fluid_synth_t* synth) : synth_(synth) {}
  ~SongFontStack();
  SongFontStack(const SongFontStack&) = delete;
  SongFontStack& operator=(const SongFontStack&) = delete;

  // Puts the song's bank on top, in place of another song's; nullptr takes
  // any off. The same bank again (the same song played again, paused,
  // sought) stays as it is. Returns "" when the song plays with its bank or
  // has none, else the message that says why it plays with the user's
  // SoundFont instead (a damaged bank, a DLS bank this FluidSynth cannot read).
  std::string Stack(const std::shared_ptr<const SongBank>& bank);

  // The bank on top, nullptr when none.
  const std::shared_ptr<const SongBank>& Current() const noexcept { return current_; }

 private:
  void Unstack();

  fluid_synth_t* synth_;
  std::shared_ptr<const SongBank> current_;
  // The bank last asked for, stacked or refused: asked again it is not read again.
  std::shared_ptr<const SongBank> asked_;
  std::string askedWarning_;
  int fontId_ = -1;
};

}  // namespace tw
