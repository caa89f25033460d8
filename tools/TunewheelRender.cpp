// tunewheel-render [--soundfont PATH] [--level DB] IN OUT.wav: plays a music
// file through the player's own sequencer and synthesizer on a manual sample
// clock and writes it as a WAV file (44.1 kHz, 16-bit, stereo), until the
// song's end and its release tail. DB is the master level, as the player's
// volume knob sets it (0, the default, is the synthesizer's own level; the
// knob runs from -25 to +10). The file is written as the song is rendered, so
// memory does not grow with the song's length.
//
// It never destroys a file: the WAV file is made under a name of its own
// beside OUT and takes OUT's place only once it is whole, so a file already
// called OUT survives every failure (a missing song, a bad SoundFont, a full
// disk, the tool being ended by a signal), and an OUT that is IN itself (the
// same file by another name or a link) is refused before anything is written.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "common/Error.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/WavFile.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long the release tail may ring after the song's end.
constexpr double kTailLimitSeconds = 5.0;
// Far beyond the knob's range either way, within what the engine's level holds.
constexpr double kMaxLevelDb = 100.0;

int Usage() {
  std::fprintf(stderr, "usage: tunewheel-render [--soundfont PATH] [--level DB] IN OUT.wav\n");
  return 2;
}

// The partial file to remove when a signal ends the tool. The handler may
// only do what is safe in a signal handler: remove the file, then end the
// process by the signal's own default action.
char partialFile[PATH_MAX + 1];
volatile std::sig_atomic_t havePartialFile = 0;

void OnEndingSignal(int signal) {
  if (havePartialFile != 0) {
    ::unlink(partialFile);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

// Holds the ending signals back while the partial file is made and noted, so
// that none arrives between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = EndingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

void NotePartialFile(const std::string& path) {
  if (path.size() < sizeof partialFile) {
    std::memcpy(partialFile, path.c_str(), path.size() + 1);
    havePartialFile = 1;
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) {
    ::sigaction(signal, &action, nullptr);
  }
}

// Refuses an output that is the input under any name: rendering into it
// would replace the song with its own sound.
void RefuseOutputThatIsInput(const std::string& in, const std::string& out) {
  struct stat input {};
  struct stat output {};
  if (::stat(in.c_str(), &input) == 0 && ::stat(out.c_str(), &output) == 0 && input.st_dev == output.st_dev &&
      input.st_ino == output.st_ino) {
    throw tw::Error(tw::kErrFileAlreadyOpen,
                    "Il file " + out + " è la musica da leggere: non viene sostituito.");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string soundFont;
  double level = 0.0;
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soundfont") == 0) {
      if (++i == argc) {
        return Usage();
      }
      soundFont = argv[i];
    } else if (std::strcmp(argv[i], "--level") == 0) {
      char* end = nullptr;
      if (++i == argc || (level = std::strtod(argv[i], &end), *end != '\0') ||
          !(std::fabs(level) <= kMaxLevelDb)) {
        return Usage();
      }
    } else if (fileCount < 2) {
      files[fileCount++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (fileCount != 2) {
    return Usage();
  }
  try {
    RefuseOutputThatIsInput(files[0], files[1]);
    // The output is made first, so that an unwritable one is reported before
    // the song is rendered.
    std::unique_ptr<tw::WavWriter> wav;
    {
      const SignalsHeld held;
      wav = std::make_unique<tw::WavWriter>(files[1], static_cast<std::uint32_t>(kSampleRate));
      NotePartialFile(wav->TemporaryPath());
    }
    const auto host = tw::CreateOfflineSynth(soundFont, kSampleRate);
    tw::RenderSongFileTo(
        host, files[0],
        [&wav](const float* left, const float* right, int frames) {
          wav->Write(left, right, static_cast<std::size_t>(frames));
        },
        kTailLimitSeconds, static_cast<std::int32_t>(std::lround(level * 100.0)),
        // The song still renders, with the usual instruments: said, not failed.
        [](const std::string& warning) { std::fprintf(stderr, "tunewheel-render: %s\n", warning.c_str()); });
    {
      const SignalsHeld held;
      wav->Finish();
      havePartialFile = 0;
    }
  } catch (const tw::Error& e) {
    std::fprintf(stderr, "tunewheel-render: %s\n", e.Description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tunewheel-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
