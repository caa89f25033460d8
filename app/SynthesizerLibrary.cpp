// The player links the synthesizer library (FluidSynth and the forty
// libraries it needs for its drivers and file formats) on first use instead
// of at exec: loading and relocating them at start-up cost about as long as
// building the whole window. Whichever call comes first loads it, once, for
// the process: normally the synthesizer host's worker thread, which builds
// the synthesizer while the window appears (log handlers set before then
// wait for the load). Every function of the library the player uses goes through
// this file's table, filled at that load, so the audio thread never looks a
// symbol up. When the library cannot be loaded, stderr says why and each
// call fails as the library's own calls fail (a null handle, FLUID_FAILED),
// which the synthesizer host reports like any other failure.

#include <dlfcn.h>
#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tw {

namespace {

// The library the build linked against: its ABI is the one the headers describe.
constexpr const char* kLibraryName = "libfluidsynth.so.3";

// One entry per function the player calls, in the order of kNames.
enum Fn : int {
  kNewSettings,
  kDeleteSettings,
  kSetInt,
  kSetNum,
  kSetStr,
  kForeachOption,
  kNewSynth,
  kDeleteSynth,
  kSfLoad,
  kWriteFloat,
  kNoteOn,
  kNoteOff,
  kCc,
  kSysEx,
  kProgramChange,
  kPitchBend,
  kKeyPressure,
  kChannelPressure,
  kActiveVoices,
  kAllSoundsOff,
  kAllNotesOff,
  kNewDriver,
  kDeleteDriver,
  kSetLogFunction,
  kFunctionCount
};

constexpr const char* kNames[kFunctionCount] = {
    "new_fluid_settings",
    "delete_fluid_settings",
    "fluid_settings_setint",
    "fluid_settings_setnum",
    "fluid_settings_setstr",
    "fluid_settings_foreach_option",
    "new_fluid_synth",
    "delete_fluid_synth",
    "fluid_synth_sfload",
    "fluid_synth_write_float",
    "fluid_synth_noteon",
    "fluid_synth_noteoff",
    "fluid_synth_cc",
    "fluid_synth_sysex",
    "fluid_synth_program_change",
    "fluid_synth_pitch_bend",
    "fluid_synth_key_pressure",
    "fluid_synth_channel_pressure",
    "fluid_synth_get_active_voice_count",
    "fluid_synth_all_sounds_off",
    "fluid_synth_all_notes_off",
    "new_fluid_audio_driver2",
    "delete_fluid_audio_driver",
    "fluid_set_log_function",
};

// FluidSynth's log levels, FLUID_PANIC to FLUID_DBG.
constexpr int kLogLevels = FLUID_DBG + 1;

struct LogHandler {
  bool set = false;
  fluid_log_function_t function = nullptr;
  void* data = nullptr;
};

struct Table {
  void* functions[kFunctionCount] = {};
  bool loaded = false;
};

// Log handlers set before the library is loaded wait here and are handed to
// it as it loads: setting them must not load it (the synthesizer host sets
// them on the GUI thread; its worker thread loads the library).
std::mutex logMutex;
LogHandler pendingLogs[kLogLevels];
std::atomic<bool> logsForwarded{false};

Table& TheTable() {
  static Table table;
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: the library stays for the process, as a linked one would.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "tunewheel: %s\n", dlerror());
      return;
    }
    for (int i = 0; i < kFunctionCount; ++i) {
      table.functions[i] = dlsym(handle, kNames[i]);
      if (table.functions[i] == nullptr) {
        std::fprintf(stderr, "tunewheel: %s has no %s\n", kLibraryName, kNames[i]);
        return;
      }
    }
    table.loaded = true;
    const std::lock_guard lock(logMutex);
    auto* setLog = reinterpret_cast<decltype(fluid_set_log_function)*>(table.functions[kSetLogFunction]);
    for (int level = 0; level < kLogLevels; ++level) {
      if (pendingLogs[level].set) {
        setLog(level, pendingLogs[level].function, pendingLogs[level].data);
      }
    }
    logsForwarded = true;
  });
  return table;
}

// The function of that entry, typed as the header declares it; null when
// the library is missing.
template <typename F>
F* Get(Fn fn) {
  const Table& table = TheTable();
  return table.loaded ? reinterpret_cast<F*>(table.functions[fn]) : nullptr;
}

// Calls the library's own function, or gives the failure value.
template <typename F, typename R, typename... A>
R Forward(Fn fn, R failure, A... args) {
  F* f = Get<F>(fn);
  return f != nullptr ? f(args...) : failure;
}

template <typename F, typename... A>
void ForwardVoid(Fn fn, A... args) {
  if (F* f = Get<F>(fn)) {
    f(args...);
  }
}

}  // namespace

}  // namespace tw

// The library's functions, as the player's code calls them.
extern "C" {

fluid_settings_t* new_fluid_settings(void) {
  return tw::Forward<decltype(new_fluid_settings)>(tw::kNewSettings, static_cast<fluid_settings_t*>(nullptr));
}
void delete_fluid_settings(fluid_settings_t* settings) {
  tw::ForwardVoid<decltype(delete_fluid_settings)>(tw::kDeleteSettings, settings);
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val) {
  return tw::Forward<decltype(fluid_settings_setint)>(tw::kSetInt, FLUID_FAILED, settings, name, val);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val) {
  return tw::Forward<decltype(fluid_settings_setnum)>(tw::kSetNum, FLUID_FAILED, settings, name, val);
}
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str) {
  return tw::Forward<decltype(fluid_settings_setstr)>(tw::kSetStr, FLUID_FAILED, settings, name, str);
}
void fluid_settings_foreach_option(fluid_settings_t* settings, const char* name, void* data,
                                   fluid_settings_foreach_option_t func) {
  tw::ForwardVoid<decltype(fluid_settings_foreach_option)>(tw::kForeachOption, settings, name, data, func);
}
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
  return tw::Forward<decltype(new_fluid_synth)>(tw::kNewSynth, static_cast<fluid_synth_t*>(nullptr),
                                                settings);
}
void delete_fluid_synth(fluid_synth_t* synth) {
  tw::ForwardVoid<decltype(delete_fluid_synth)>(tw::kDeleteSynth, synth);
}
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
  return tw::Forward<decltype(fluid_synth_sfload)>(tw::kSfLoad, FLUID_FAILED, synth, filename, reset_presets);
}
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout,
                            int roff, int rincr) {
  return tw::Forward<decltype(fluid_synth_write_float)>(tw::kWriteFloat, FLUID_FAILED, synth, len, lout, loff,
                                                        lincr, rout, roff, rincr);
}
int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel) {
  return tw::Forward<decltype(fluid_synth_noteon)>(tw::kNoteOn, FLUID_FAILED, synth, chan, key, vel);
}
int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key) {
  return tw::Forward<decltype(fluid_synth_noteoff)>(tw::kNoteOff, FLUID_FAILED, synth, chan, key);
}
int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val) {
  return tw::Forward<decltype(fluid_synth_cc)>(tw::kCc, FLUID_FAILED, synth, chan, ctrl, val);
}
int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char* response, int* response_len,
                      int* handled, int dryrun) {
  return tw::Forward<decltype(fluid_synth_sysex)>(tw::kSysEx, FLUID_FAILED, synth, data, len, response,
                                                  response_len, handled, dryrun);
}
int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program) {
  return tw::Forward<decltype(fluid_synth_program_change)>(tw::kProgramChange, FLUID_FAILED, synth, chan,
                                                           program);
}
int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val) {
  return tw::Forward<decltype(fluid_synth_pitch_bend)>(tw::kPitchBend, FLUID_FAILED, synth, chan, val);
}
int fluid_synth_key_pressure(fluid_synth_t* synth, int chan, int key, int val) {
  return tw::Forward<decltype(fluid_synth_key_pressure)>(tw::kKeyPressure, FLUID_FAILED, synth, chan, key,
                                                         val);
}
int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val) {
  return tw::Forward<decltype(fluid_synth_channel_pressure)>(tw::kChannelPressure, FLUID_FAILED, synth, chan,
                                                             val);
}
int fluid_synth_get_active_voice_count(fluid_synth_t* synth) {
  return tw::Forward<decltype(fluid_synth_get_active_voice_count)>(tw::kActiveVoices, 0, synth);
}
int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan) {
  return tw::Forward<decltype(fluid_synth_all_sounds_off)>(tw::kAllSoundsOff, FLUID_FAILED, synth, chan);
}
int fluid_synth_all_notes_off(fluid_synth_t* synth, int chan) {
  return tw::Forward<decltype(fluid_synth_all_notes_off)>(tw::kAllNotesOff, FLUID_FAILED, synth, chan);
}
fluid_audio_driver_t* new_fluid_audio_driver2(fluid_settings_t* settings, fluid_audio_func_t func,
                                              void* data) {
  return tw::Forward<decltype(new_fluid_audio_driver2)>(
      tw::kNewDriver, static_cast<fluid_audio_driver_t*>(nullptr), settings, func, data);
}
void delete_fluid_audio_driver(fluid_audio_driver_t* driver) {
  tw::ForwardVoid<decltype(delete_fluid_audio_driver)>(tw::kDeleteDriver, driver);
}
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data) {
  {
    const std::lock_guard lock(tw::logMutex);
    if (!tw::logsForwarded) {
      if (level >= 0 && level < tw::kLogLevels) {
        tw::pendingLogs[level] = tw::LogHandler{true, fun, data};
      }
      return nullptr;
    }
  }
  return tw::Forward<decltype(fluid_set_log_function)>(
      tw::kSetLogFunction, static_cast<fluid_log_function_t>(nullptr), level, fun, data);
}

}  // extern "C"
