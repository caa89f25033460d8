// An RMI file's embedded sound bank over arbitrary bytes: finding it must
// never read past the file, and loading it (found in an RMI file, or the
// bytes taken as a SoundFont of their own) through FluidSynth's loader from
// memory must never crash or hang, whatever its sizes say; a refused bank
// comes back as a message, never as a failure of the song.

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "platform/midifile/RmiBank.h"
#include "platform/music/FluidHandles.h"
#include "platform/music/LibraryLog.h"
#include "platform/music/SongFontStack.h"

using tw::fuzz::Check;

// FluidSynth 2.3's SoundFont parser leaks a few bytes on some damaged files
// (an error path of its own, inside the library); this fuzzer looks for
// crashes, hangs and bad reads, and the library's leak is not ours to mend.
// Our own handles are checked for leaks by the music tests. The reserved
// name is the leak sanitizer's own hook.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libfluidsynth.so\n";
}

namespace {

struct Synth {
  Synth() {
    tw::InstallLibraryLogs();
    settings.reset(new_fluid_settings());
    synth.reset(new_fluid_synth(settings.get()));
    tw::InstallMemoryFontLoader(synth.get(), settings.get());
    stack = std::make_unique<tw::SongFontStack>(synth.get());
  }
  tw::FluidSettingsPtr settings;
  tw::FluidSynthPtr synth;
  std::unique_ptr<tw::SongFontStack> stack;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Synth host;
  const std::span<const std::uint8_t> bytes(data, size);
  auto bank = std::make_shared<tw::SongBank>();
  if (const auto found = tw::FindRmiBank(bytes)) {
    Check(found->Bytes.data() >= data && found->Bytes.data() + found->Bytes.size() <= data + size);
    Check(found->Bytes.size() >= 12);
    Check(found->BankOffset >= 0 && found->BankOffset <= 127);
    bank->Dls = found->Kind == tw::RmiBank::Format::Dls;
    bank->Bytes.assign(found->Bytes.begin(), found->Bytes.end());
    bank->BankOffset = found->BankOffset;
    bank->Truncated = found->Truncated;
  } else {
    bank->Bytes.assign(bytes.begin(), bytes.end());
  }
  const std::string warning = host.stack->Stack(bank);
  Check(warning.empty() == (host.stack->Current() == bank));
  host.stack->Stack(nullptr);
  Check(host.stack->Current() == nullptr);
  return 0;
}
