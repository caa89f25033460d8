#include "platform/music/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "common/MidiBytes.h"
#include "platform/midifile/TrackReader.h"
#include "platform/music/Chase.h"
#include "platform/music/MidiOut.h"
#include "platform/music/NotifyChannel.h"

namespace tw {

namespace {

// The music time runs at 120 bpm while nothing plays.
constexpr double kIdleTicksPerSecond = SpanTicks(1.0, kDefaultBpm);
// Option 2 comes this long (song time) before the end; a song started closer
// to its end than that queues it as it starts, after option 0.
constexpr double kAlmostEndSeconds = 1.0;
constexpr double kNever = std::numeric_limits<double>::infinity();

std::int32_t ToMusicTime(double ticks) {
  // Music time is a 32-bit count that wraps like the platform's own.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(ticks))));
}

void SendEvent(const Song& song, const SongEvent& e, MidiOut& out) {
  switch (e.Kind) {
    case SongEventKind::Channel: {
      const std::uint8_t bytes[3] = {e.Status, e.Data1, e.Data2};
      out.Send(std::span<const std::uint8_t>(bytes, ChannelMessageSize(e.Status)));
      return;
    }
    case SongEventKind::SysEx:
    case SongEventKind::Escape:
      out.Send(song.PayloadOf(e));
      return;
    case SongEventKind::Text:
      return;
  }
}

}  // namespace

std::int32_t FirstTickPlayed(std::int32_t startPoint) noexcept { return startPoint <= 1 ? 0 : startPoint; }

SongData::SongData(Song s) : song(std::move(s)), tempo(song.TempoPoints), channels(ChannelsUsed(song)) {
  TickScale scale;
  if (song.Format == 2 || !ScaleOf(static_cast<std::uint16_t>(song.Division), scale) ||
      scale.Num <= scale.Den) {
    timing_ = tempo;
    return;
  }
  // music = round(file * Num / Den) with Num > Den is off by at most half a
  // music tick, less than half a file tick: file = round(music * Den / Num).
  snaps_ = true;
  fileTicksPerTick_ = static_cast<double>(scale.Den) / static_cast<double>(scale.Num);
  std::vector<TempoPoint> points;
  points.reserve(song.TempoPoints.size());
  for (const TempoPoint& p : tempo.Points()) {
    points.push_back(TempoPoint{static_cast<std::int32_t>(FileTicks(p.Time)), p.Bpm * fileTicksPerTick_});
  }
  timing_ = TempoMap(points, points.front().Bpm);
}

Instance::Instance(std::shared_ptr<const SongData> songData, std::int32_t start,
                   std::vector<SongEvent> chaseEvents)
    : data(std::move(songData)),
      startTick(start),
      startSeconds(data->tempo.TicksToSeconds(start)),
      endSeconds(std::max(startSeconds, data->tempo.TicksToSeconds(data->song.Length))),
      originSeconds(data->PointSeconds(FirstTickPlayed(start))),
      finalSeconds(std::max(originSeconds, data->EventSeconds(data->song.Length))),
      chase(std::move(chaseEvents)) {
  const auto& events = data->song.Events;
  cursor = static_cast<std::size_t>(
      std::lower_bound(events.begin(), events.end(), FirstTickPlayed(start),
                       [](const SongEvent& e, std::int32_t t) { return e.Time < t; }) -
      events.begin());
}

std::shared_ptr<Instance> Player::Start(std::shared_ptr<Instance> instance, std::int64_t now, Anchor anchor) {
  std::shared_ptr<Instance> old;
  if (current_ && current_->Finishing()) {
    // Told as ended, it plays on; a song before it that still plays (only a
    // start within the last frames of two songs in a row) gives way.
    if (finishing_ && finishing_->state == InstanceState::Playing) {
      finishing_->state = InstanceState::Stopped;
      silence_ |= finishing_->data->channels;
    }
    old = std::exchange(finishing_, std::move(current_));
    followsInstance_ = false;
  }
  // After a finishing song the new one begins at that song's last frame,
  // its music time following on from there.
  std::int64_t startFrame = now;
  double startMusicTime = 0.0;
  const bool follows = finishing_ && finishing_->state == InstanceState::Playing;
  if (follows) {
    const double last = FrameOfSeconds(*finishing_, finishing_->finalSeconds);
    startFrame = std::max(now, static_cast<std::int64_t>(std::llround(last)));
    startMusicTime = MusicTimeOf(*finishing_, startFrame);
  }
  StopAll(now);
  if (!follows) {
    startMusicTime = MusicTimeExact(now);
  }
  endQueued_ = false;
  anchorMusicTime_ = startMusicTime;
  anchorFrame_ = startFrame;
  instance->startFrame = startFrame;
  instance->startMusicTime = ToMusicTime(startMusicTime);
  instance->waiting = !follows && anchor == Anchor::FirstBlock;
  if (!old) {
    old = std::move(current_);
  }
  current_ = std::move(instance);
  followsInstance_ = true;
  Queue(kSegmentStarted, current_->startMusicTime);
  return old;
}

std::shared_ptr<Instance> Player::TakeFinishing() noexcept {
  if (current_ && current_->Finishing()) {
    anchorMusicTime_ = MusicTimeOf(*current_, anchorFrame_);
    followsInstance_ = false;
    return std::move(current_);
  }
  if (finishing_ && finishing_->state == InstanceState::Playing) {
    return std::move(finishing_);
  }
  return nullptr;
}

std::shared_ptr<Instance> Player::Adopt(std::shared_ptr<Instance> finishing) noexcept {
  if (!finishing) {
    return nullptr;
  }
  if (finishing_ && finishing_->state == InstanceState::Playing) {
    finishing_->state = InstanceState::Stopped;
    silence_ |= finishing_->data->channels;
  }
  return std::exchange(finishing_, std::move(finishing));
}

void Player::AnchorAt(std::int64_t frame) noexcept {
  if (current_ && current_->waiting && current_->state == InstanceState::Playing) {
    current_->waiting = false;
    current_->startFrame = frame;
  }
}

bool Player::Busy() const noexcept {
  return silence_ != 0 || (current_ && current_->state == InstanceState::Playing) ||
         (finishing_ && finishing_->state == InstanceState::Playing);
}

void Player::Stop(const Instance* instance, std::int64_t now) {
  if (instance != nullptr && instance == current_.get()) {
    endQueued_ = false;
  }
  if (instance == nullptr || instance != current_.get() || current_->state != InstanceState::Playing ||
      current_->endNoticed) {
    return;
  }
  anchorMusicTime_ = MusicTimeExact(now);
  anchorFrame_ = now;
  followsInstance_ = false;
  current_->state = InstanceState::Stopped;
  // A song stopped before it began (waiting for its first block, or for the
  // end of the song before it) has sent nothing: it leaves that song's
  // sound alone.
  if (current_->chaseSent) {
    silence_ |= current_->data->channels;
  }
  Queue(kSegmentAborted, ToMusicTime(anchorMusicTime_));
}

double Player::FrameOfSeconds(const Instance& inst, double songSeconds) const {
  return static_cast<double>(inst.startFrame) + (songSeconds - inst.originSeconds) * sampleRate_;
}

void Player::Dispatch(double limit, MidiOut& out) {
  if (silence_ != 0) {
    out.Silence(silence_);
    silence_ = 0;
  }
  // The finishing song first: its last events and its silencing come before
  // the chase of the song that follows it in the same block.
  if (finishing_ && finishing_->state == InstanceState::Playing) {
    DispatchOne(*finishing_, limit, out, false);
  }
  if (current_ && current_->state == InstanceState::Playing && !current_->waiting) {
    DispatchOne(*current_, limit, out, true);
  }
}

void Player::DispatchOne(Instance& inst, double limit, MidiOut& out, bool tells) {
  if (static_cast<double>(inst.startFrame) >= limit) {
    return;  // it follows a finishing song and has not begun
  }
  const Song& song = inst.data->song;
  if (!inst.chaseSent) {
    for (const SongEvent& e : inst.chase) {
      SendEvent(song, e, out);
    }
    inst.chaseSent = true;
  }
  while (inst.cursor < song.Events.size()) {
    const SongEvent& e = song.Events[inst.cursor];
    // Events of one music tick keep their order (a note-off ahead of the
    // note-on of its key); one whose own time lies before that of an event
    // ahead of it leaves with that event.
    if (FrameOfSeconds(inst, inst.data->EventSeconds(e.Time)) >= limit) {
      break;
    }
    SendEvent(song, e, out);
    ++inst.cursor;
  }
  if (!tells) {
    inst.almostEndQueued = true;
    inst.endNoticed = true;
  }
  if (!inst.almostEndQueued) {
    const double frame =
        FrameOfSeconds(inst, std::max(inst.originSeconds, inst.finalSeconds - kAlmostEndSeconds));
    if (frame < limit) {
      inst.almostEndQueued = true;
      Queue(kSegmentAlmostEnded, MusicTimeAt(static_cast<std::int64_t>(std::ceil(frame))));
    }
  }
  const double endFrame = FrameOfSeconds(inst, inst.finalSeconds);
  if (!inst.endNoticed && endFrame < limit + endNoticeFrames_) {
    inst.endNoticed = true;
    Queue(kSegmentEnded, MusicTimeAt(static_cast<std::int64_t>(std::ceil(endFrame))));
  }
  if (inst.cursor == song.Events.size() && endFrame < limit) {
    inst.state = InstanceState::Ended;
    // Notes a song leaves sounding (no note-off, a pedal left down) must not
    // hang once it has ended.
    out.Silence(inst.data->channels);
  }
}

double Player::NextFrame() const {
  if (silence_ != 0) {
    return -kNever;
  }
  double next = kNever;
  for (const Instance* p : {finishing_.get(), current_.get()}) {
    if (p == nullptr || p->state != InstanceState::Playing || p->waiting) {
      continue;
    }
    const Instance& inst = *p;
    if (!inst.chaseSent) {
      next = std::min(next, static_cast<double>(inst.startFrame));
      continue;
    }
    next = std::min(next, FrameOfSeconds(inst, inst.finalSeconds));
    if (!inst.almostEndQueued) {
      next = std::min(
          next, FrameOfSeconds(inst, std::max(inst.originSeconds, inst.finalSeconds - kAlmostEndSeconds)));
    }
    if (!inst.endNoticed) {
      next = std::min(next, FrameOfSeconds(inst, inst.finalSeconds) - endNoticeFrames_);
    }
    const auto& events = inst.data->song.Events;
    if (inst.cursor < events.size()) {
      next = std::min(next, FrameOfSeconds(inst, inst.data->EventSeconds(events[inst.cursor].Time)));
    }
  }
  return next;
}

double Player::MusicTimeOf(const Instance& inst, std::int64_t frame) const {
  if (inst.waiting || frame < inst.startFrame) {
    return inst.startMusicTime;
  }
  const double songSeconds = inst.startSeconds + static_cast<double>(frame - inst.startFrame) / sampleRate_;
  if (songSeconds <= inst.endSeconds) {
    return inst.startMusicTime + (inst.data->tempo.SecondsToTicks(songSeconds) - inst.startTick);
  }
  const double endTick = std::max<double>(inst.data->song.Length, inst.startTick);
  return inst.startMusicTime + (endTick - inst.startTick) +
         (songSeconds - inst.endSeconds) * kIdleTicksPerSecond;
}

double Player::MusicTimeExact(std::int64_t frame) const {
  if (followsInstance_ && current_) {
    return MusicTimeOf(*current_, frame);
  }
  return anchorMusicTime_ + static_cast<double>(frame - anchorFrame_) / sampleRate_ * kIdleTicksPerSecond;
}

std::int32_t Player::MusicTimeAt(std::int64_t frame) const { return ToMusicTime(MusicTimeExact(frame)); }

double Player::TempoAt(std::int32_t musicTime, std::int32_t& until) const {
  until = std::numeric_limits<std::int32_t>::max();
  if (!followsInstance_ || !current_) {
    return kDefaultBpm;
  }
  const Instance& inst = *current_;
  // A time before the instance started (the engine asks for time 0) means the
  // tempo the song starts with.
  const double tick =
      std::max<double>(inst.startTick, static_cast<double>(inst.startTick) +
                                           (static_cast<double>(musicTime) - inst.startMusicTime));
  if (const std::optional<std::int32_t> next = inst.data->tempo.NextChangeAfter(tick)) {
    const double at = static_cast<double>(inst.startMusicTime) + (*next - inst.startTick);
    until = at < static_cast<double>(until) ? static_cast<std::int32_t>(at) : until;
  }
  return inst.data->tempo.BpmAt(tick);
}

double Player::SongTickAt(std::int64_t frame) const {
  if (!current_ || current_->state != InstanceState::Playing) {
    return -1.0;
  }
  const Instance& inst = *current_;
  if (inst.waiting || frame < inst.startFrame) {
    return inst.startTick;
  }
  return inst.data->tempo.SecondsToTicks(inst.startSeconds +
                                         static_cast<double>(frame - inst.startFrame) / sampleRate_);
}

void Player::Rebase(std::int64_t delta) {
  anchorFrame_ += delta;
  if (current_ && !current_->waiting) {
    current_->startFrame += delta;
  }
  if (finishing_) {
    finishing_->startFrame += delta;
  }
}

std::uint16_t Player::TakeSilence() noexcept {
  const std::uint16_t s = silence_;
  silence_ = 0;
  return s;
}

std::shared_ptr<NotifyChannel> Player::SwapChannel(std::shared_ptr<NotifyChannel> channel) {
  channel_.swap(channel);
  return channel;
}

void Player::Queue(std::int32_t option, std::int32_t musicTime) {
  if (!notificationsOn_) {
    return;
  }
  const DMUS_NOTIFICATION_PMSG record{kNotifySegment, option, musicTime};
  if (option == kSegmentEnded) {
    end_ = record;
    endQueued_ = true;
  } else {
    if (queueCount_ == kQueueSize) {
      // Nobody reads (no event loop): the oldest gives way.
      queueHead_ = (queueHead_ + 1) % kQueueSize;
      --queueCount_;
    }
    queue_[(queueHead_ + queueCount_) % kQueueSize] = record;
    ++queueCount_;
  }
  if (channel_) {
    channel_->Signal();
  }
}

bool Player::TakeNotification(DMUS_NOTIFICATION_PMSG& record) {
  if (queueCount_ == 0) {
    if (!endQueued_) {
      return false;
    }
    record = end_;
    endQueued_ = false;
    return true;
  }
  record = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % kQueueSize;
  --queueCount_;
  return true;
}

}  // namespace tw
