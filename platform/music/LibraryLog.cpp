#include "platform/music/LibraryLog.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tw {

namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::string& LastError() {
  static std::string text;
  return text;
}

bool Verbose() {
  static const bool verbose = std::getenv("TUNEWHEEL_DEBUG") != nullptr;
  return verbose;
}

void Report(const char* source, bool isError, const char* text) {
  if (isError) {
    std::lock_guard lock(LogMutex());
    LastError() = text;
  }
  if (Verbose()) {
    std::fprintf(stderr, "tunewheel: %s: %s\n", source, text);
  }
}

void FluidLog(int level, const char* message, void*) {
  Report("fluidsynth", level <= FLUID_ERR, message != nullptr ? message : "");
}

void AlsaLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  Report("alsa", true, text);
}

}  // namespace

void InstallLibraryLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, FluidLog, nullptr);
    }
    snd_lib_error_set_handler(AlsaLog);
  });
}

std::string TakeLibraryError() {
  std::lock_guard lock(LogMutex());
  std::string text;
  text.swap(LastError());
  return text;
}

}  // namespace tw
