#pragma once

// Real processes for the real-audio tests: a child process ended by its own
// PID, bounded waits, a private PulseAudio server with a null sink, and the
// samples of what it recorded.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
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
  int SinkInputs() const {
    int count = 0;
    if (FILE* p = ::popen("pactl list short sink-inputs 2>/dev/null", "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p) != nullptr) {
        ++count;
      }
      ::pclose(p);
    }
    return count;
  }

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
