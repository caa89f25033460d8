/*
 * Fakes the music platform for tests by keeping every piece of state in one shared Impl: the
 * configured songs and ports, the manual clock, the text record of calls and each performance's
 * playing state and notification queue. Each object handed to the engine (Dx, loaders,
 * performances, segments, states) holds a shared_ptr to that Impl and sends each call through
 * Impl::Record, which logs it and then may throw or run a scripted raise. Performances find their
 * state in perfs by their number, while the test-side queries read the newest performance,
 * perfs.back(). A notification is queued on a performance together with a signal of its channel,
 * and DeliverSignals later turns those signals into DXCallback calls.
 */
#include "support/FakeMusicPlatform.h"

#include <deque>
#include <map>
#include <set>
#include <utility>

#include "common/Error.h"

namespace tw::test {

// Owned jointly by the fake and every object it hands out, so those objects can outlive the fake.
struct FakeMusicPlatform::Impl {
  // One per DirectMusicPerformanceCreate, holding what that performance was told and what it
  // plays.
  struct Perf {
    std::optional<std::int32_t> port;
    std::optional<std::int32_t> volume;
    bool segmentNotifications = false;
    std::optional<std::int32_t> channel;
    // Notifications not yet taken by GetNotificationPMSG, oldest at the front.
    std::deque<DMUS_NOTIFICATION_PMSG> queue;
    int playingState = 0;  // 0: nothing plays
    int lastState = 0;     // the state started last, playing or ended
    std::string playingFile;
    // The segment's start point when PlaySegment was called; PlayingFrom reports it only while
    // something plays.
    std::int32_t playingFrom = 0;
    double lastTempo = 120.0;  // of the song started last
  };

  std::vector<std::string> portNames{"Microsoft Synthesizer"};
  std::map<std::string, FakeSong> songs;
  std::map<std::string, std::vector<LyricSyllable>> words;
  std::map<std::string, std::string> bankWarnings;
  // Operations that keep failing until ClearFailures; failingOnce entries are removed by their
  // first matching call.
  std::set<std::string> failing;
  std::set<std::string> failingOnce;
  // One callback per operation: a second RaiseOnce for the same operation replaces the first.
  std::map<std::string, std::function<void()>> raisingOnce;
  std::int32_t musicTime = 0;

  // Kept in step with isQuery, one entry each per recorded call; ClearCalls empties both.
  std::vector<std::string> calls;
  std::vector<bool> isQuery;
  std::vector<Perf> perfs;               // performance n is perfs[n - 1]
  std::vector<DirectXEvent*> receivers;  // channel n is receivers[n - 1]
  // Channel ids waiting for DeliverSignals, one for each notification queued on a performance that
  // has a channel.
  std::deque<std::int32_t> signals;
  // Counters behind the loader and state numbers; pre-incremented, so numbering starts at 1, and
  // states counts across all performances.
  int loaders = 0;
  int states = 0;

  // The call is recorded before any failure, so a failing call still shows in Calls. A failOnce
  // entry is consumed even when the operation is also in failing. A raise callback is moved out
  // and erased before it runs, so it fires once even if it throws or calls the same operation
  // again.
  void Record(const std::string& call, const std::string& operation, bool query = false) {
    calls.push_back(call);
    isQuery.push_back(query);
    if (failingOnce.erase(operation) > 0 || failing.count(operation) > 0) {
      throw Error(kErrPlatform, FailureText(operation));
    }
    if (const auto raising = raisingOnce.find(operation); raising != raisingOnce.end()) {
      const std::function<void()> raise = std::move(raising->second);
      raisingOnce.erase(raising);
      raise();
    }
  }

  // Nothing is queued unless AddNotificationType(kNotifySegment) was called, and no signal without
  // SetNotificationHandle: with notifications on but no channel, Queued grows while DeliverSignals
  // delivers 0.
  void Queue(Perf& perf, std::int32_t option) {
    if (!perf.segmentNotifications) {
      return;
    }
    DMUS_NOTIFICATION_PMSG record;
    record.NotificationType = kNotifySegment;
    record.NotificationOption = option;
    record.MusicTime = musicTime;
    perf.queue.push_back(record);
    if (perf.channel) {
      signals.push_back(*perf.channel);
    }
  }
};

namespace {

using Impl = FakeMusicPlatform::Impl;

// Formats record arguments; Flag writes booleans as 1 or 0.
std::string Num(std::int64_t value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

// Keeps its own copy of the FakeSong taken at load time, so a later AddSong does not change it,
// while words and bank warnings are looked up by file name at each call.
class FakeSegment : public DirectMusicSegment {
 public:
  FakeSegment(std::shared_ptr<Impl> impl, std::string file, FakeSong song)
      : impl_(std::move(impl)), file_(std::move(file)), song_(std::move(song)) {}

  void SetStandardMidiFile() override {
    impl_->Record(Name() + ".SetStandardMidiFile()", "SetStandardMidiFile");
  }
  void SetAutoDownloadEnable(bool enable) override {
    impl_->Record(Name() + ".SetAutoDownloadEnable(" + Flag(enable) + ")", "SetAutoDownloadEnable");
  }
  void SetStartPoint(std::int32_t musicTime) override {
    impl_->Record(Name() + ".SetStartPoint(" + Num(musicTime) + ")", "SetStartPoint");
    // Read by PlaySegment into playingFrom; not checked against the song's length.
    startPoint_ = musicTime;
  }
  std::int32_t GetLength() override {
    impl_->Record(Name() + ".GetLength()", "GetLength", true);
    return song_.Length;
  }
  std::vector<TempoPoint> GetTempoMap() override {
    impl_->Record(Name() + ".GetTempoMap()", "GetTempoMap", true);
    // A song with no tempo map reports one point, its Tempo at time 0.
    if (song_.TempoMap.empty()) {
      return {TempoPoint{0, song_.Tempo}};
    }
    return song_.TempoMap;
  }
  std::vector<LyricSyllable> GetLyrics() override {
    impl_->Record(Name() + ".GetLyrics()", "GetLyrics", true);
    const auto found = impl_->words.find(file_);
    return found == impl_->words.end() ? std::vector<LyricSyllable>() : found->second;
  }
  // Not recorded: the engine asks after every load, and the records of the
  // load's calls stay those of the platform's work.
  std::string GetBankWarning() override {
    const auto found = impl_->bankWarnings.find(file_);
    return found == impl_->bankWarnings.end() ? std::string() : found->second;
  }

  // Read by FakePerformance after a dynamic_cast to name the file in its records.
  const std::string& File() const { return file_; }
  const FakeSong& Song() const { return song_; }
  std::int32_t StartPoint() const { return startPoint_; }

 private:
  std::string Name() const { return "Segment[" + file_ + "]"; }

  std::shared_ptr<Impl> impl_;
  std::string file_;
  FakeSong song_;
  std::int32_t startPoint_ = 0;
};

// Its number comes from Impl::states and its start time is the clock at PlaySegment.
class FakeState : public DirectMusicSegmentState {
 public:
  FakeState(std::shared_ptr<Impl> impl, int number, std::int32_t startTime)
      : impl_(std::move(impl)), number_(number), startTime_(startTime) {}

  std::int32_t GetStartTime() override {
    impl_->Record("State" + Num(number_) + ".GetStartTime()", "GetStartTime", true);
    return startTime_;
  }
  int Number() const { return number_; }

 private:
  std::shared_ptr<Impl> impl_;
  int number_;
  std::int32_t startTime_;
};

class FakeLoader : public DirectMusicLoader {
 public:
  FakeLoader(std::shared_ptr<Impl> impl, int number) : impl_(std::move(impl)), number_(number) {}

  // Recorded, and possibly failed, before the lookup; an unknown name goes to RaiseFileError with
  // kErrFileNotFound.
  std::shared_ptr<DirectMusicSegment> LoadSegment(const std::string& fileName) override {
    impl_->Record("Loader" + Num(number_) + ".LoadSegment(" + fileName + ")", "LoadSegment");
    const auto song = impl_->songs.find(fileName);
    if (song == impl_->songs.end()) {
      RaiseFileError(kErrFileNotFound, fileName);
    }
    return std::make_shared<FakeSegment>(impl_, fileName, song->second);
  }

 private:
  std::shared_ptr<Impl> impl_;
  int number_;
};

class FakePerformance : public DirectMusicPerformance {
 public:
  FakePerformance(std::shared_ptr<Impl> impl, int number) : impl_(std::move(impl)), number_(number) {}

  // The handle is written as a decimal number: a handle of 0x5150 is recorded as Init(20816).
  void Init(std::uintptr_t windowHandle) override {
    Record("Init(" + Num(static_cast<std::int64_t>(windowHandle)) + ")", "Init");
  }
  std::int32_t GetPortCount() override {
    Record("GetPortCount()", "GetPortCount", true);
    return static_cast<std::int32_t>(impl_->portNames.size());
  }
  // Indexes are 1-based: 0, or one past the last name, throws its own error after being recorded.
  std::string GetPortName(std::int32_t index) override {
    Record("GetPortName(" + Num(index) + ")", "GetPortName", true);
    if (index < 1 || static_cast<std::size_t>(index) > impl_->portNames.size()) {
      throw Error(kErrPlatform, "Porta inesistente: " + Num(index) + ".");
    }
    return impl_->portNames[static_cast<std::size_t>(index) - 1];
  }
  void SetPort(std::int32_t index, std::int32_t channelGroups) override {
    Record("SetPort(" + Num(index) + "," + Num(channelGroups) + ")", "SetPort");
    Me().port = index;
  }
  void AddNotificationType(std::int32_t type) override {
    Record("AddNotificationType(" + Num(type) + ")", "AddNotificationType");
    // Only kNotifySegment switches queueing on; any other type is only recorded.
    if (type == kNotifySegment) {
      Me().segmentNotifications = true;
    }
  }
  void SetNotificationHandle(std::int32_t channelId) override {
    Record("SetNotificationHandle(" + Num(channelId) + ")", "SetNotificationHandle");
    Me().channel = channelId;
  }
  // Not a query, since it takes from the queue, so Calls(false) keeps it; on an empty queue record
  // is left as it was.
  bool GetNotificationPMSG(DMUS_NOTIFICATION_PMSG& record) override {
    Record("GetNotificationPMSG()", "GetNotificationPMSG");
    auto& queue = Me().queue;
    if (queue.empty()) {
      return false;
    }
    record = queue.front();
    queue.pop_front();
    return true;
  }
  void SetMasterAutoDownload(bool enable) override {
    Record("SetMasterAutoDownload(" + Flag(enable) + ")", "SetMasterAutoDownload");
  }
  // A segment not made by this fake is recorded as "?" and then rejected. A new song replaces the
  // playing one without a Stop, and lastTempo comes from the song's Tempo, not its tempo map.
  std::shared_ptr<DirectMusicSegmentState> PlaySegment(const std::shared_ptr<DirectMusicSegment>& segment,
                                                       std::int32_t flags, std::int32_t startTime) override {
    const auto* fake = dynamic_cast<const FakeSegment*>(segment.get());
    Record("PlaySegment(" + (fake ? fake->File() : std::string("?")) + "," + Num(flags) + "," +
               Num(startTime) + ")",
           "PlaySegment");
    if (!fake) {
      throw Error(kErrPlatform, "PlaySegment senza segmento.");
    }
    auto state = std::make_shared<FakeState>(impl_, ++impl_->states, impl_->musicTime);
    Impl::Perf& me = Me();
    // Done before switching songs, so an end queued for the previous song cannot reach the engine
    // after the new one starts.
    WithdrawEnd(me);
    me.playingState = state->Number();
    me.playingFile = fake->File();
    me.playingFrom = fake->StartPoint();
    me.lastState = state->Number();
    me.lastTempo = fake->Song().Tempo;
    return state;
  }
  // Time and flags only appear in the record. Example: after State1 then State2 play, Stop of
  // State1 neither withdraws an end (lastState is 2) nor stops anything (playingState is 2).
  void Stop(const std::shared_ptr<DirectMusicSegment>& segment,
            const std::shared_ptr<DirectMusicSegmentState>& state, std::int32_t time,
            std::int32_t flags) override {
    const auto* fakeSegment = dynamic_cast<const FakeSegment*>(segment.get());
    const auto* fakeState = dynamic_cast<const FakeState*>(state.get());
    Record("Stop(" + (fakeSegment ? fakeSegment->File() : std::string("?")) + ",State" +
               Num(fakeState ? fakeState->Number() : 0) + "," + Num(time) + "," + Num(flags) + ")",
           "Stop");
    Impl::Perf& me = Me();
    if (fakeState && fakeState->Number() == me.lastState) {
      WithdrawEnd(me);
    }
    if (fakeState && me.playingState == fakeState->Number()) {
      me.playingState = 0;
      me.playingFile.clear();
    }
  }
  std::int32_t GetMusicTime() override {
    Record("GetMusicTime()", "GetMusicTime", true);
    return impl_->musicTime;
  }
  // Both arguments only appear in the record; the tempo is that of the last song started, even
  // after it ended or was stopped.
  double GetTempo(std::int32_t time, std::int32_t& until) override {
    Record("GetTempo(" + Num(time) + "," + Num(until) + ")", "GetTempo", true);
    return Me().lastTempo;
  }
  void SetMasterVolume(std::int32_t level) override {
    Record("SetMasterVolume(" + Num(level) + ")", "SetMasterVolume");
    Me().volume = level;
  }

 private:
  // As the platform promises: the end of a song replaced or stopped, queued
  // and not yet taken, leaves the queue.
  static void WithdrawEnd(Impl::Perf& perf) {
    // Removes every queued kSegmentEnded at once; notifications with other options stay in order.
    std::erase_if(perf.queue,
                  [](const DMUS_NOTIFICATION_PMSG& r) { return r.NotificationOption == kSegmentEnded; });
  }
  // Prefixes the performance's name, as in "Performance2.SetPort(1,1)".
  void Record(const std::string& call, const std::string& operation, bool query = false) {
    impl_->Record("Performance" + Num(number_) + "." + call, operation, query);
  }
  // Looked up on each use because a later performance's emplace_back can move perfs, leaving
  // earlier references dangling.
  Impl::Perf& Me() { return impl_->perfs[static_cast<std::size_t>(number_) - 1]; }

  std::shared_ptr<Impl> impl_;
  int number_;
};

// The factory makes a new FakeDx on each call, all sharing one Impl, so loader and performance
// numbers keep counting.
class FakeDx : public DirectX7 {
 public:
  explicit FakeDx(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

  std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate() override {
    impl_->Record("Dx.DirectMusicLoaderCreate()", "DirectMusicLoaderCreate");
    return std::make_shared<FakeLoader>(impl_, ++impl_->loaders);
  }
  std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate() override {
    impl_->Record("Dx.DirectMusicPerformanceCreate()", "DirectMusicPerformanceCreate");
    // Added before the performance is built, so its number equals the new size of perfs.
    impl_->perfs.emplace_back();
    return std::make_shared<FakePerformance>(impl_, static_cast<int>(impl_->perfs.size()));
  }
  // The channel id is the receiver's 1-based position; a null receiver is kept so later ids stay
  // aligned, and DeliverSignals skips it.
  std::int32_t CreateEvent(DirectXEvent* receiver) override {
    impl_->Record(std::string("Dx.CreateEvent(") + (receiver ? "receiver" : "none") + ")", "CreateEvent");
    impl_->receivers.push_back(receiver);
    return static_cast<std::int32_t>(impl_->receivers.size());
  }
  void UseSoundFont(const std::string& fileName) override {
    impl_->Record("Dx.UseSoundFont(" + fileName + ")", "UseSoundFont");
  }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace

FakeMusicPlatform::FakeMusicPlatform() : impl_(std::make_shared<Impl>()) {}
FakeMusicPlatform::~FakeMusicPlatform() = default;

// The reset comes first so the engine drops any root object made by an earlier factory.
void FakeMusicPlatform::Install() {
  MdlDirectX7::ResetForTests();
  MdlDirectX7::SetDirectXFactory(Factory());
}

// The lambda holds its own copy of the shared_ptr, keeping Impl alive as long as the factory
// exists.
MdlDirectX7::DirectXFactory FakeMusicPlatform::Factory() {
  std::shared_ptr<Impl> impl = impl_;
  return [impl]() -> std::shared_ptr<DirectX7> { return std::make_shared<FakeDx>(impl); };
}

void FakeMusicPlatform::SetPortNames(std::vector<std::string> names) { impl_->portNames = std::move(names); }
void FakeMusicPlatform::SetSongWords(const std::string& fileName, std::vector<LyricSyllable> words) {
  impl_->words[fileName] = std::move(words);
}

void FakeMusicPlatform::SetBankWarning(const std::string& fileName, std::string warning) {
  impl_->bankWarnings[fileName] = std::move(warning);
}

void FakeMusicPlatform::AddSong(const std::string& fileName, FakeSong song) {
  impl_->songs[fileName] = std::move(song);
}
void FakeMusicPlatform::AddSong(const std::string& fileName, std::int32_t length, double tempo,
                                std::vector<TempoPoint> tempoMap) {
  AddSong(fileName, FakeSong{length, tempo, std::move(tempoMap)});
}
void FakeMusicPlatform::FailOn(const std::string& operation) { impl_->failing.insert(operation); }
void FakeMusicPlatform::FailOnce(const std::string& operation) { impl_->failingOnce.insert(operation); }
void FakeMusicPlatform::RaiseOnce(const std::string& operation, std::function<void()> raise) {
  impl_->raisingOnce[operation] = std::move(raise);
}
// Leaves the recorded calls and all other configuration alone.
void FakeMusicPlatform::ClearFailures() {
  impl_->failing.clear();
  impl_->failingOnce.clear();
  impl_->raisingOnce.clear();
}
std::string FakeMusicPlatform::FailureText(const std::string& operation) {
  return "Errore della piattaforma in " + operation + ".";
}

void FakeMusicPlatform::SetMusicTime(std::int32_t musicTime) { impl_->musicTime = musicTime; }
void FakeMusicPlatform::Advance(std::int32_t ticks) { impl_->musicTime += ticks; }
std::int32_t FakeMusicPlatform::MusicTime() const { return impl_->musicTime; }

// With no performance made yet, nothing is queued.
void FakeMusicPlatform::QueueNotification(std::int32_t option) {
  if (!impl_->perfs.empty()) {
    impl_->Queue(impl_->perfs.back(), option);
  }
}

// Returns true whenever something played, even if no notification was queued because segment
// notifications were off.
bool FakeMusicPlatform::EndSong() {
  if (impl_->perfs.empty() || impl_->perfs.back().playingState == 0) {
    return false;
  }
  Impl::Perf& perf = impl_->perfs.back();
  perf.playingState = 0;
  perf.playingFile.clear();
  impl_->Queue(perf, kSegmentEnded);
  return true;
}

// Counts only calls made: a signal of a channel with a null receiver is taken from the queue but
// not counted.
int FakeMusicPlatform::DeliverSignals() {
  int delivered = 0;
  // A callback may queue more (it stops and starts songs); those are delivered too.
  while (!impl_->signals.empty()) {
    const std::int32_t channel = impl_->signals.front();
    impl_->signals.pop_front();
    DirectXEvent* receiver = impl_->receivers[static_cast<std::size_t>(channel) - 1];
    if (receiver) {
      receiver->DXCallback(channel);
      ++delivered;
    }
  }
  return delivered;
}

// isQuery is indexed along with calls, relying on Record having pushed to both.
std::vector<std::string> FakeMusicPlatform::Calls(bool withQueries) const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < impl_->calls.size(); ++i) {
    if (withQueries || !impl_->isQuery[i]) {
      out.push_back(impl_->calls[i]);
    }
  }
  return out;
}

void FakeMusicPlatform::ClearCalls() {
  impl_->calls.clear();
  impl_->isQuery.clear();
}

int FakeMusicPlatform::PerformancesMade() const { return static_cast<int>(impl_->perfs.size()); }
int FakeMusicPlatform::LoadersMade() const { return impl_->loaders; }
int FakeMusicPlatform::ChannelsMade() const { return static_cast<int>(impl_->receivers.size()); }

// Like the queries below, reads only the newest performance; earlier ones are not reachable from
// here.
std::optional<std::int32_t> FakeMusicPlatform::Port() const {
  return impl_->perfs.empty() ? std::nullopt : impl_->perfs.back().port;
}
std::optional<std::int32_t> FakeMusicPlatform::Volume() const {
  return impl_->perfs.empty() ? std::nullopt : impl_->perfs.back().volume;
}
std::size_t FakeMusicPlatform::Queued() const {
  return impl_->perfs.empty() ? 0 : impl_->perfs.back().queue.size();
}
bool FakeMusicPlatform::Playing() const {
  return !impl_->perfs.empty() && impl_->perfs.back().playingState != 0;
}
// Empty when nothing plays, though the file of the last song stays cleared only after Stop or
// EndSong.
std::string FakeMusicPlatform::PlayingFile() const {
  return Playing() ? impl_->perfs.back().playingFile : std::string();
}
std::int32_t FakeMusicPlatform::PlayingFrom() const {
  return Playing() ? impl_->perfs.back().playingFrom : 0;
}

}  // namespace tw::test
