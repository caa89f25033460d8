#include "engine/MdlDirectX7.h"

#include <exception>
#include <utility>

#include "common/Error.h"
#include "common/Numeric.h"
#include "engine/EngineWindow.h"
#include "engine/SongTiming.h"
#include "platform/dialogs/MsgBox.h"

namespace tw::MdlDirectX7 {

namespace {

constexpr const char* kSynthesizerPort = "MICROSOFT SYNTHESIZER";
constexpr const char* kNoSynthesizerText = "Non sono riuscito a trovare la porta MICROSOFT SYNTHESIZER.";
constexpr const char* kNoSynthesizerTitle = "Attenzione";
constexpr std::int32_t kDefaultPort = -1;
constexpr std::int32_t kOneChannelGroup = 1;
constexpr std::int32_t kPortCounterMax = 32767;  // the port loop counts in 16 bits

struct EngineState {
  std::shared_ptr<DirectX7> Dx;
  std::shared_ptr<DirectMusicLoader> Loader;
  std::shared_ptr<DirectMusicPerformance> Performance;
  std::shared_ptr<DirectMusicSegment> Segment;
  std::shared_ptr<DirectMusicSegmentState> SegmentState;
  std::int32_t StartOffset = 0;
  double Tempo = 0.0;
  double Duration = 0.0;
  std::int32_t PortIndex = 0;
  SongTiming Timing;  // of Segment, taken with Tempo and Duration

  DirectXFactory Factory;
  EngineWindow* Window = nullptr;
};

EngineState& State() {
  static EngineState state;
  return state;
}

[[noreturn]] void RaiseObjectNotSet() {
  throw Error(kErrObjectNotSet, "Variabile oggetto o variabile del blocco With non impostata.");
}

template <typename T>
T& Need(const std::shared_ptr<T>& object) {
  if (!object) {
    RaiseObjectNotSet();
  }
  return *object;
}

DirectX7& Dx() {
  EngineState& s = State();
  if (!s.Dx) {
    if (s.Factory) {
      s.Dx = s.Factory();
    }
    if (!s.Dx) {
      throw Error(kErrPlatform, "Nessuna piattaforma musicale disponibile.");
    }
  }
  return *s.Dx;
}

void SetTimer1(bool enabled) {
  if (EngineWindow* window = State().Window) {
    window->SetTimer1Enabled(enabled);
  }
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// The extension runs from the last "." to the end; a name without a dot has none.
bool IsStandardMidiFileName(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    return false;
  }
  const std::string extension = UpperAscii(fileName.substr(dot));
  return extension == ".MID" || extension == ".RMI";
}

// allowNone: InitPerformance goes on with an empty list (and so with the
// default port) when the platform has no port; callers that want the names
// get an error instead of an empty list that looks like success.
void FillPortNames(std::vector<std::string>& ports, bool allowNone) {
  DirectMusicPerformance& performance = Need(State().Performance);
  const std::int32_t count = performance.GetPortCount();
  if (count < 1 && !allowNone) {
    throw Error(kErrPlatform, "Nessuna porta MIDI di uscita disponibile.");
  }
  ports.assign(static_cast<std::size_t>(count < 1 ? 1 : count + 1), std::string());
  const std::int32_t again = performance.GetPortCount();
  if (again > kPortCounterMax) {
    RaiseOverflow();
  }
  // A port that appears between the two counts has no element to go in and
  // is left out; one that vanishes leaves its element empty.
  for (std::int32_t i = 1; i <= again && static_cast<std::size_t>(i) < ports.size(); ++i) {
    ports[static_cast<std::size_t>(i)] = performance.GetPortName(i);
  }
}

// The start point percent of the way through the song, taken to the nearest
// tick (ties to even). With several tempos the percent is of the song's time,
// so that the seek knob and the position shown agree.
std::int32_t SeekPoint(std::int32_t percent) {
  EngineState& s = State();
  const std::int32_t length = Need(s.Segment).GetLength();
  if (s.Timing.OneTempo()) {
    return CLng(static_cast<double>(percent) / 100.0 * static_cast<double>(length));
  }
  const double seconds = static_cast<double>(percent) / 100.0 * s.Timing.Seconds(length);
  return CLng(s.Timing.Ticks(seconds));
}

void RestartFromOffset() {
  EngineState& s = State();
  Need(s.Segment).SetStartPoint(s.StartOffset);
  s.SegmentState = Need(s.Performance).PlaySegment(s.Segment, 0, 0);
}

void SeekToTicks(std::int16_t restart, std::int32_t ticks) {
  EngineState& s = State();
  if (restart == 1) {
    SetTimer1(false);
    s.StartOffset = ticks;
    Need(s.Performance).Stop(s.Segment, s.SegmentState, 0, 0);
    RestartFromOffset();
    SetTimer1(true);
  } else {
    s.StartOffset = ticks;
  }
}

}  // namespace

void SetDirectXFactory(DirectXFactory factory) { State().Factory = std::move(factory); }

void SetEngineWindow(EngineWindow* window) { State().Window = window; }

void InitPerformance() {
  EngineState& s = State();
  s.Performance = Dx().DirectMusicPerformanceCreate();
  DirectMusicPerformance& performance = Need(s.Performance);
  performance.Init(s.Window ? s.Window->WindowHandle() : 0);

  std::vector<std::string> ports;
  FillPortNames(ports, true);

  s.PortIndex = kDefaultPort;
  for (std::size_t i = 1; i < ports.size(); ++i) {
    if (UpperAscii(ports[i]) == kSynthesizerPort) {
      s.PortIndex = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (s.PortIndex == kDefaultPort) {
    MsgBox(kNoSynthesizerText, kVbInformation, kNoSynthesizerTitle);
  }
  performance.SetPort(s.PortIndex, kOneChannelGroup);
  performance.AddNotificationType(kNotifySegment);

  // Every performance gets a channel of its own; the old ones are never
  // signalled again because their performance is gone.
  const std::int32_t channel = Dx().CreateEvent(s.Window ? s.Window->EventReceiver() : nullptr);
  performance.SetNotificationHandle(channel);
}

void GetPortNames(std::vector<std::string>& ports) { FillPortNames(ports, false); }

void SelectPort(std::int16_t port) {
  EngineState& s = State();
  s.PortIndex = port;
  Need(s.Performance).SetPort(s.PortIndex, kOneChannelGroup);
}

void ReadNotification(DMUS_NOTIFICATION_PMSG& record) {
  // Whether a message was taken does not matter: an untouched record keeps
  // the caller's zeros, whose option the window ignores.
  static_cast<void>(Need(State().Performance).GetNotificationPMSG(record));
}

void LoadSong(const std::string& fileName) {
  EngineState& s = State();
  s.Loader.reset();
  s.Loader = Dx().DirectMusicLoaderCreate();
  // Segment changes only once a song was read: a failed load keeps the last one.
  std::shared_ptr<DirectMusicSegment> loaded = Need(s.Loader).LoadSegment(fileName);
  DirectMusicSegment& segment = Need(loaded);
  s.Segment = std::move(loaded);
  if (IsStandardMidiFileName(fileName)) {
    segment.SetStandardMidiFile();
  }
  DirectMusicPerformance& performance = Need(s.Performance);
  performance.SetMasterAutoDownload(true);
  segment.SetAutoDownloadEnable(true);
  segment.SetStartPoint(1);

  // The song is started only to measure its tempo, and stopped at once.
  s.SegmentState = performance.PlaySegment(s.Segment, 0, 0);
  std::int32_t until = 0;
  s.Tempo = performance.GetTempo(0, until);
  const std::int32_t length = segment.GetLength();
  s.Timing = SongTiming(s.Tempo, segment.GetTempoMap());
  s.Duration = s.Timing.Seconds(length);
  performance.Stop(s.Segment, s.SegmentState, 0, 0);
}

void PlaySong() {
  EngineState& s = State();
  // The stored offset changes too: a song never starts at point 0 from here.
  if (s.StartOffset == 0) {
    s.StartOffset = 1;
  }
  RestartFromOffset();
}

void StopSong() {
  EngineState& s = State();
  try {
    SetTimer1(false);
    if (s.Segment) {
      Need(s.Performance).Stop(s.Segment, s.SegmentState, 0, 0);
    }
    s.StartOffset = 0;
    InitPerformance();
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
  } catch (const std::exception& e) {
    MsgBox(e.what(), kVbInformation);
  }
}

void PauseSong(bool pause) {
  EngineState& s = State();
  if (pause) {
    DirectMusicPerformance& performance = Need(s.Performance);
    const std::int32_t now = performance.GetMusicTime();
    const std::int32_t started = Need(s.SegmentState).GetStartTime();
    s.StartOffset = Add32(s.StartOffset, Sub32(now, started));
    performance.Stop(s.Segment, s.SegmentState, 0, 0);
    SetTimer1(false);
  } else {
    // No 0 becomes 1 here: after a seek to 0 % while paused the song resumes at 0.
    RestartFromOffset();
    SetTimer1(true);
  }
}

void SeekSong(std::int16_t restart, std::int32_t percent) {
  // Before the first song there is no length to take a point from; the knob
  // may still be dragged, and that must change nothing.
  if (!State().Segment) {
    return;
  }
  SeekToTicks(restart, SeekPoint(percent));
}

void SeekSeconds(std::int16_t restart, double seconds) {
  EngineState& s = State();
  if (!s.Segment) {
    return;
  }
  if (!(seconds > 0)) {
    seconds = 0;  // NaN too
  } else if (seconds > s.Duration) {
    seconds = s.Duration;
  }
  const double ticks = s.Timing.OneTempo() ? seconds / 60.0 * s.Tempo * 768.0 : s.Timing.Ticks(seconds);
  SeekToTicks(restart, CLng(ticks));
}

void SetVolume(std::uint8_t level) {
  const std::int16_t hundredthsOfDb = Sub16(Mul16(static_cast<std::int16_t>(level), 35), 2500);
  Need(State().Performance).SetMasterVolume(hundredthsOfDb);
}

std::int32_t GetDuration() { return CLng(State().Duration); }

std::int32_t GetPosition() {
  EngineState& s = State();
  const std::int32_t now = Need(s.Performance).GetMusicTime();
  const std::int32_t started = Need(s.SegmentState).GetStartTime();
  const std::int32_t ticks = Sub32(now, Sub32(started, s.StartOffset));
  return CLng(s.Timing.Seconds(ticks));
}

double PositionSeconds() {
  EngineState& s = State();
  const std::int32_t now = Need(s.Performance).GetMusicTime();
  const std::int32_t started = Need(s.SegmentState).GetStartTime();
  return s.Timing.Seconds(Sub32(now, Sub32(started, s.StartOffset)));
}

double StartOffsetSeconds() { return State().Segment ? State().Timing.Seconds(State().StartOffset) : 0.0; }

std::int32_t StartOffset() { return State().StartOffset; }
double Tempo() { return State().Tempo; }
double Duration() { return State().Duration; }
std::int32_t PortIndex() { return State().PortIndex; }
bool HasSegment() { return State().Segment != nullptr; }

void ResetForTests() { State() = EngineState(); }

}  // namespace tw::MdlDirectX7
