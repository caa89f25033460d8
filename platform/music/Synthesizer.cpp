#include "platform/music/Synthesizer.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "common/Error.h"
#include "platform/music/FluidOut.h"
#include "platform/music/LibraryLog.h"

namespace tw {

namespace {

// FluidSynth's own default gain: 0 dB of the master level sounds as loud as
// any other player built on FluidSynth at its defaults. The loudest master
// level (+10 dB) can pass full scale on a busy song; the peak limiter after
// the master gain keeps that from clipping.
constexpr double kSynthGain = 0.2;
constexpr std::size_t kHeadSize = 12;

// The program's own sentence for a SoundFont that cannot be used; FluidSynth's
// log line stays in the library log.
[[noreturn]] void RaiseUnusable(const std::string& path, const char* why) {
  throw Error(kErrPlatform, "Impossibile caricare il SoundFont " + path + ": " + why + ".");
}

// Looks at the file before FluidSynth does, so that the user is told in
// plain words what is wrong with it.
void CheckSoundFontFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    RaiseUnusable(path, "il file non esiste");
  }
  if (!S_ISREG(st.st_mode)) {
    RaiseUnusable(path, "non è un file");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    RaiseUnusable(path, "il file non si può leggere");
  }
  std::array<std::uint8_t, kHeadSize> head{};
  const std::size_t read = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  if (!LooksLikeSoundFont(std::span<const std::uint8_t>(head.data(), read))) {
    RaiseUnusable(path, "il file non è un SoundFont (.sf2 o .sf3)");
  }
}

}  // namespace

bool LooksLikeSoundFont(std::span<const std::uint8_t> head) noexcept {
  return head.size() >= kHeadSize && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "sfbk", 4) == 0;
}

std::unique_ptr<Synthesizer> Synthesizer::Load(const std::vector<std::string>& soundFonts,
                                               double sampleRate) {
  InstallLibraryLogs();
  std::unique_ptr<Synthesizer> s(new Synthesizer());
  s->settings_.reset(new_fluid_settings());
  if (!s->settings_) {
    throw Error(kErrPlatform, "Impossibile preparare il sintetizzatore: " + TakeLibraryError());
  }
  fluid_settings_setnum(s->settings_.get(), "synth.sample-rate", sampleRate);
  fluid_settings_setnum(s->settings_.get(), "synth.gain", kSynthGain);
  fluid_settings_setint(s->settings_.get(), "synth.cpu-cores", 1);
  s->synth_.reset(new_fluid_synth(s->settings_.get()));
  if (!s->synth_) {
    throw Error(kErrPlatform, "Impossibile avviare il sintetizzatore: " + TakeLibraryError());
  }
  // Before the first SoundFont: the loader that also reads a song's own bank
  // from memory reads the SoundFonts' files too.
  InstallMemoryFontLoader(s->synth_.get(), s->settings_.get());
  for (const std::string& path : soundFonts) {
    CheckSoundFontFile(path);
    if (fluid_synth_sfload(s->synth_.get(), path.c_str(), 1) == FLUID_FAILED) {
      TakeLibraryError();
      RaiseUnusable(path, "il file è danneggiato");
    }
  }
  s->out_ = std::make_unique<FluidOut>(s->synth_.get());
  s->songFonts_ = std::make_unique<SongFontStack>(s->synth_.get());
  s->soundFonts_ = soundFonts;
  return s;
}

Synthesizer::~Synthesizer() = default;

MidiOut& Synthesizer::Out() noexcept { return *out_; }

void Synthesizer::Write(float* left, float* right, int frames) noexcept {
  fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
}

int Synthesizer::ActiveVoices() const noexcept { return fluid_synth_get_active_voice_count(synth_.get()); }

void Synthesizer::AllSoundsOff() noexcept { fluid_synth_all_sounds_off(synth_.get(), -1); }

}  // namespace tw

namespace tw {

namespace {

// Controllers that select, or take part in a message with others (bank
// select, data entry and the parameter numbers), or act at once (the
// channel mode messages): their value alone is no state to copy.
bool CopiedController(int cc) {
  constexpr int kBankMsb = 0, kDataMsb = 6, kBankLsb = 32, kDataLsb = 38, kDataInc = 96, kRpnMsb = 101,
                kModeFirst = 120;
  return cc != kBankMsb && cc != kDataMsb && cc != kBankLsb && cc != kDataLsb &&
         !(cc >= kDataInc && cc <= kRpnMsb) && cc < kModeFirst;
}

}  // namespace

void Synthesizer::TakeChannelsOf(const Synthesizer& old) noexcept {
  fluid_synth_t* from = old.synth_.get();
  fluid_synth_t* to = synth_.get();
  const int channels = std::min(fluid_synth_count_midi_channels(from), fluid_synth_count_midi_channels(to));
  constexpr int kControllers = 128;
  for (int ch = 0; ch < channels; ++ch) {
    int font = 0, bank = 0, preset = 0;
    if (fluid_synth_get_program(from, ch, &font, &bank, &preset) == FLUID_OK) {
      fluid_synth_bank_select(to, ch, bank);
      fluid_synth_program_change(to, ch, preset);
    }
    for (int cc = 0; cc < kControllers; ++cc) {
      int value = 0;
      if (CopiedController(cc) && fluid_synth_get_cc(from, ch, cc, &value) == FLUID_OK) {
        fluid_synth_cc(to, ch, cc, value);
      }
    }
    int bend = 0, range = 0;
    if (fluid_synth_get_pitch_wheel_sens(from, ch, &range) == FLUID_OK) {
      fluid_synth_pitch_wheel_sens(to, ch, range);
    }
    if (fluid_synth_get_pitch_bend(from, ch, &bend) == FLUID_OK) {
      fluid_synth_pitch_bend(to, ch, bend);
    }
  }
}

}  // namespace tw
