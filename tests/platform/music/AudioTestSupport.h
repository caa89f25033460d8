#pragma once

// Real processes for the real-audio tests: a child process ended by its own
// PID, bounded waits, a private PulseAudio server with a null sink, and the
// samples of what it recorded.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MusicTestSupport.h"
#include "support/ScopedEnv.h"

extern char** environ;

namespace tw::test {

using namespace std::chrono_literals;

// A child process, ended by its own PID.
class Child {
 public:
  explicit Child(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    for (std::string& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(SIGTERM); }
  bool Started() const { return pid_ > 0; }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Signals the child and waits (at most 5 s, then kills it).
  void Stop(int signal) {
    if (pid_ <= 0) {
      return;
    }
    ::kill(pid_, signal);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Busy processes, one for each core, for as long as the object lives: the
// machine a user plays music on while something else runs (a build, a
// game). Each is ended by its own PID.
class BusyMachine {
 public:
  explicit BusyMachine(const std::string& log) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      loops_.push_back(
          std::make_unique<Child>(std::vector<std::string>{"sh", "-c", "while :; do :; done"}, log));
    }
  }
  bool Started() const {
    return std::all_of(loops_.begin(), loops_.end(), [](const auto& c) { return c->Started(); });
  }

 private:
  std::vector<std::unique_ptr<Child>> loops_;
};

// Runs make on a thread of its own that has given up the right to real-time
// scheduling, and returns what it made. Threads take their rights from the
// thread that starts them, so the threads that make starts (an audio
// output's, and its driver's) run at the priority an ordinary user's player
// gets, even when the tests run as root: FluidSynth asks for real-time
// scheduling and silently does without when refused.
template <typename Make>
auto WithoutRealTime(Make make) -> decltype(make()) {
  decltype(make()) made;
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) == 0) {
      data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
      data[CAP_TO_INDEX(CAP_SYS_NICE)].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
      ::syscall(SYS_capset, &header, data);
    }
    made = make();
  }).join();
  return made;
}

inline bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Waits, in real time and bounded, until the performance says that its
// segment ended; the other notifications are read and dropped.
inline bool WaitForSegmentEnd(DirectMusicPerformance& performance, std::chrono::milliseconds limit) {
  return WaitFor(
      [&performance] {
        DMUS_NOTIFICATION_PMSG record;
        while (performance.GetNotificationPMSG(record)) {
          if (record.NotificationOption == kSegmentEnded) {
            return true;
          }
        }
        return false;
      },
      limit);
}

// Whether an executable of that name is on the PATH.
inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string file = folders.substr(start, end - start) + "/" + name;
    if (end > start && ::access(file.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The test command installs the packages the tests need (packages.txt), the
// sound server and its tools among them. Where they are, a sound path that
// does not work is a failure; only a machine without them skips.
inline bool SoundServerInstalled() { return OnPath("pulseaudio") && OnPath("parecord") && OnPath("pactl"); }

// Ends the test unless the test's own sound server started: a failure where
// the server is installed, a skip only where it is not. A macro, because only
// the test's own body can end it.
#define TW_REQUIRE_SOUND_SERVER(started)                       \
  do {                                                         \
    if (!(started)) {                                          \
      if (::tw::test::SoundServerInstalled()) {                \
        FAIL() << "pulseaudio is installed but did not start"; \
      }                                                        \
      GTEST_SKIP() << "no pulseaudio on this machine";         \
    }                                                          \
  } while (false)

// The lines a pactl listing prints, as a count.
inline int CountPactlLines(const char* what) {
  int count = 0;
  const std::string command = std::string("pactl list short ") + what + " 2>/dev/null";
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) {
      ++count;
    }
    ::pclose(p);
  }
  return count;
}

// The samples of the first channel of a 16-bit stereo WAV file.
inline std::vector<float> ReadWavLeft(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::vector<float> samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size =
        bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (bytes[at + 7] << 24);
    if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data") {
      for (std::size_t i = at + 8; i + 4 <= bytes.size(); i += 4) {
        samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)) / 32768.0f);
      }
      break;
    }
    at += 8 + size;
  }
  return samples;
}

// A PulseAudio server of the test's own with one null sink, "twnull", that
// every client of this process uses; its monitor can be recorded.
class PrivatePulse {
 public:
  explicit PrivatePulse(const TempFolder& folder)
      : runtime_(folder.Path() + "/run"),
        socket_(runtime_ + "/pulse/native"),
        runtimeDir_("XDG_RUNTIME_DIR", (::mkdir(runtime_.c_str(), 0700), runtime_)),
        home_("HOME", folder.Path()),
        server_("PULSE_SERVER", "unix:" + socket_),
        pulse_({"pulseaudio", "-n", "-F", Config(folder), "--daemonize=no", "--exit-idle-time=-1",
                "--disable-shm=yes", "--use-pid-file=no", "--system=no"},
               folder.Path() + "/pulse.log") {
    struct stat st {};
    started_ = pulse_.Started() &&
               WaitFor([&] { return ::stat(socket_.c_str(), &st) == 0 || !pulse_.Running(); }, 10s) &&
               pulse_.Running();
  }
  bool Started() const { return started_; }
  // The playback streams open on the server now.
  int SinkInputs() const { return CountPactlLines("sink-inputs"); }
  // The recording streams open on the server now.
  int SourceOutputs() const { return CountPactlLines("source-outputs"); }

 private:
  static std::string Config(const TempFolder& folder) {
    const std::string text =
        "load-module module-null-sink sink_name=twnull rate=44100 channels=2\n"
        "load-module module-native-protocol-unix\n"
        "set-default-sink twnull\n";
    return folder.Write("server.pa", std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  std::string runtime_;
  std::string socket_;
  ScopedEnv runtimeDir_;
  ScopedEnv home_;
  ScopedEnv server_;
  Child pulse_;
  bool started_ = false;
};

// A recording of the null sink's monitor, as 16-bit stereo at 44.1 kHz.
class SinkRecording {
 public:
  explicit SinkRecording(const std::string& file)
      : file_(file),
        record_({"parecord", "--device=twnull.monitor", "--file-format=wav", "--rate=44100", "--channels=2",
                 "--format=s16le", file},
                file + ".log") {}
  bool Started() const { return record_.Started(); }
  // Waits until the recorder's stream is on the server: from then on what
  // plays is recorded. Only a recorder that never gets there takes the limit.
  bool WaitUntilRecording(const PrivatePulse& pulse) {
    return WaitFor([&] { return pulse.SourceOutputs() > 0; }, 20s);
  }
  // The seconds of sound the file holds so far.
  double Seconds() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0 || st.st_size < 44) {
      return 0.0;
    }
    return static_cast<double>(st.st_size - 44) / (44100.0 * 4);
  }
  // Waits until the file holds `more` seconds beyond what it holds now: the
  // sound server's clock, not the wall's, says when a tail has been recorded.
  bool WaitForMore(double more) {
    const double until = Seconds() + more;
    return WaitFor([&] { return Seconds() >= until; }, 20s);
  }
  // Ends the recording and returns its left channel.
  std::vector<float> Finish() {
    record_.Stop(SIGINT);
    return ReadWavLeft(file_);
  }

 private:
  std::string file_;
  Child record_;
};

}  // namespace tw::test
