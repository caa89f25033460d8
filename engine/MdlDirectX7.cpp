#include "engine/MdlDirectX7.h"

#include <string>
#include <utility>
#include <vector>

#include "common/Error.h"
#include "common/Numeric.h"
#include "common/TempoMap.h"
#include "engine/EngineWindow.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"

namespace tw::MdlDirectX7 {

namespace {

constexpr const char* kSynthesizerPort = "MICROSOFT SYNTHESIZER";
constexpr const char* kNoSynthesizerText = "Non sono riuscito a trovare la porta MICROSOFT SYNTHESIZER.";
constexpr const char* kNoSynthesizerTitle = "Attenzione";
constexpr const char* kBankWarningTitle = "Attenzione";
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
  TempoMap Timing;  // of Segment up to its length, taken with Tempo and Duration

  // Between PauseSong(true) and the next start, load or stop: StartOffset is
  // the point to resume from, and a seek moves only that point.
  bool Paused = false;
  // The file of the song loaded when a seek made while stopped set
  // StartOffset; empty when StartOffset is no such point.
  std::string SeekFile;
  std::string SongFile;  // the file Segment was loaded from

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

// Seconds from the song's start to music time ticks. A song of one tempo is
// timed at the tempo measured at load, ticks / 768 * 60 / tempo, so that its
// whole seconds come out the same on every machine; one whose tempo changes
// follows its tempo map, so that what is shown agrees with what is heard.
double SongSeconds(const EngineState& s, std::int32_t ticks) {
  if (s.Timing.OneTempo()) {
    if (s.Tempo == 0.0) {
      RaiseDivisionByZero();
    }
    return SpanSeconds(ticks, s.Tempo);
  }
  return s.Timing.TicksToSeconds(ticks);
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
  const double seconds = static_cast<double>(percent) / 100.0 * SongSeconds(s, length);
  return CLng(s.Timing.SecondsToTicks(seconds));
}

// A seek made while stopped applies to the next start of the same song, and
// any other song starts from its beginning. The same song is the same file
// name as LoadSong is given it (the play list's full path): each start loads
// the file afresh into a new segment, so the segment cannot tell, and two
// entries of one file are one song. A point not inside the song loaded (the
// file was rewritten shorter) starts it from its beginning too.
bool KeepsSeekPoint(const std::string& fileName, std::int32_t length) {
  const EngineState& s = State();
  return !s.SeekFile.empty() && s.SeekFile == fileName && s.StartOffset < length;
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
    s.SeekFile.clear();
    RestartFromOffset();
    SetTimer1(true);
  } else {
    s.StartOffset = ticks;
    // Paused, the point is the resume's only; stopped, it waits for the next
    // start of this song.
    s.SeekFile = s.Paused ? std::string() : s.SongFile;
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

EngineNotification ReadNotification() {
  DirectMusicPerformance& performance = Need(State().Performance);
  DMUS_NOTIFICATION_PMSG record;
  try {
    if (!performance.GetNotificationPMSG(record)) {
      return NothingQueued{};
    }
  } catch (const Error& e) {
    // The platform says its news as the error of the read; from here on it
    // is a value the window shows. A refused song bank is a warning under a
    // title of its own, like the one said when a song loads.
    return EngineNotice{e.Number(), e.Description(),
                        e.Number() == kErrSongBankRefused ? kBankWarningTitle : ""};
  }
  return record;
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
  // Tempo points at or after the song's last tick change nothing heard: they
  // must not take a song of one tempo off its exact timing.
  s.Timing = TempoMap(segment.GetTempoMap(), s.Tempo, length);
  s.Duration = SongSeconds(s, length);
  performance.Stop(s.Segment, s.SegmentState, 0, 0);
  // The song's own instruments failed: it plays all the same, with the usual
  // ones, and the user is told why it sounds other than its maker meant.
  if (const std::string warning = segment.GetBankWarning(); !warning.empty()) {
    MsgBox(warning, kVbInformation, kBankWarningTitle);
  }

  // The measuring start replaced whatever played or was paused: a point left
  // from it, or from a seek of another song, would start this one elsewhere
  // than at its beginning, even past its end.
  if (!KeepsSeekPoint(fileName, length)) {
    s.StartOffset = 0;
    s.SeekFile.clear();
  }
  s.Paused = false;
  s.SongFile = fileName;
}

void PlaySong() {
  EngineState& s = State();
  // The stored offset changes too: a song never starts at point 0 from here.
  if (s.StartOffset == 0) {
    s.StartOffset = 1;
  }
  RestartFromOffset();
  s.SeekFile.clear();
  s.Paused = false;
}

void StopSong() {
  EngineState& s = State();
  Trapped([&] {
    SetTimer1(false);
    if (s.Segment) {
      Need(s.Performance).Stop(s.Segment, s.SegmentState, 0, 0);
    }
    s.StartOffset = 0;
    s.SeekFile.clear();
    s.Paused = false;
    InitPerformance();
  });
}

void PauseSong(bool pause) {
  EngineState& s = State();
  if (pause) {
    DirectMusicPerformance& performance = Need(s.Performance);
    const std::int32_t now = performance.GetMusicTime();
    const std::int32_t started = Need(s.SegmentState).GetStartTime();
    s.StartOffset = Add32(s.StartOffset, Sub32(now, started));
    performance.Stop(s.Segment, s.SegmentState, 0, 0);
    s.Paused = true;
    s.SeekFile.clear();
    SetTimer1(false);
  } else {
    // No 0 becomes 1 here: after a seek to 0 % while paused the song resumes at 0.
    RestartFromOffset();
    s.Paused = false;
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
  const double ticks = s.Timing.SecondsToTicks(seconds);
  SeekToTicks(restart, CLng(ticks));
}

void UseSoundFont(const std::string& fileName) { Dx().UseSoundFont(fileName); }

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
  return CLng(SongSeconds(s, ticks));
}

double PositionSeconds() {
  EngineState& s = State();
  const std::int32_t now = Need(s.Performance).GetMusicTime();
  const std::int32_t started = Need(s.SegmentState).GetStartTime();
  return SongSeconds(s, Sub32(now, Sub32(started, s.StartOffset)));
}

double StartOffsetSeconds() { return State().Segment ? SongSeconds(State(), State().StartOffset) : 0.0; }

std::vector<LyricSyllable> SongLyrics() {
  EngineState& s = State();
  return s.Segment ? s.Segment->GetLyrics() : std::vector<LyricSyllable>();
}

double SecondsAt(std::int32_t musicTime) { return State().Segment ? SongSeconds(State(), musicTime) : 0.0; }

std::int32_t StartOffset() { return State().StartOffset; }
double Tempo() { return State().Tempo; }
double Duration() { return State().Duration; }
std::int32_t PortIndex() { return State().PortIndex; }
bool HasSegment() { return State().Segment != nullptr; }

void Shutdown() {
  EngineState& s = State();
  s.SegmentState.reset();
  s.Segment.reset();
  s.Loader.reset();
  s.Performance.reset();
  s.Dx.reset();
  s.Window = nullptr;
}

void ResetForTests() { State() = EngineState(); }

}  // namespace tw::MdlDirectX7
