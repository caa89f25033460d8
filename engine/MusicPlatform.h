#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Lyric.h"
#include "common/MusicTime.h"

// The operations the music engine needs from a music platform, and nothing
// more. The engine runs over any implementation of this list: the real one in
// platform/music/ (our sequencer, FluidSynth and ALSA ports) and recording
// fakes in the tests.
//
// Threading: every function here is called on the GUI thread only. An
// implementation that plays on another thread keeps that thread behind these
// calls; notifications reach the receiver on the GUI thread (see CreateEvent).
//
// Failures: every operation reports a failure by throwing tw::Error, whose
// description is shown to the user as it stands.
//
// Objects are shared: the engine may keep a segment after the loader that
// made it is gone, and a segment state after its performance was replaced.

namespace tw {

// The type of notification the engine registers for: the segment's own.
inline constexpr std::int32_t kNotifySegment = 5;

// The options of a segment notification.
inline constexpr std::int32_t kSegmentStarted = 0;
inline constexpr std::int32_t kSegmentEnded = 1;
inline constexpr std::int32_t kSegmentAlmostEnded = 2;
inline constexpr std::int32_t kSegmentLooped = 3;
inline constexpr std::int32_t kSegmentAborted = 4;

// One notification taken from a performance's queue.
struct DMUS_NOTIFICATION_PMSG {
  std::int32_t NotificationType = 0;    // kNotifySegment for every notification we queue
  std::int32_t NotificationOption = 0;  // one of the options above
  std::int32_t MusicTime = 0;           // the performance's music time when it was queued
};

// The receiver of notifications: the player window.
class DirectXEvent {
 public:
  virtual ~DirectXEvent() = default;
  // Called on the GUI thread, once for every notification queued.
  virtual void DXCallback(std::int32_t eventid) = 0;
};

class DirectMusicSegment {
 public:
  virtual ~DirectMusicSegment() = default;
  // The segment came from a standard MIDI file. (The platform of
  // platform/music reads every song from its bytes and ignores it.)
  virtual void SetStandardMidiFile() = 0;
  // Lets the song's instruments load into the port when it plays. (Ignored
  // by platform/music, whose SoundFont loads every instrument with it.)
  virtual void SetAutoDownloadEnable(bool enable) = 0;
  // The next PlaySegment of this segment starts at that point of the song.
  virtual void SetStartPoint(std::int32_t musicTime) = 0;
  // The song's length in music time.
  virtual std::int32_t GetLength() = 0;
  // The song's tempo changes in music time, sorted, the first at time 0.
  // A song that sets no tempo has one point: 120 bpm at 0.
  virtual std::vector<TempoPoint> GetTempoMap() = 0;
  // The song's words in singing order, each at its music time; empty for a
  // song without words.
  virtual std::vector<LyricSyllable> GetLyrics() = 0;
  // Empty, or why the song plays with the synthesizer's usual instruments
  // rather than the sound bank its file carries (a damaged bank, one the
  // synthesizer cannot read). Known once the segment has been played.
  virtual std::string GetBankWarning() = 0;
};

class DirectMusicSegmentState {
 public:
  virtual ~DirectMusicSegmentState() = default;
  // The performance's music time at which this instance started to play.
  virtual std::int32_t GetStartTime() = 0;
};

class DirectMusicLoader {
 public:
  virtual ~DirectMusicLoader() = default;
  // Reads the file afresh from disk into a new segment; throws when the file
  // cannot be read or holds no music.
  virtual std::shared_ptr<DirectMusicSegment> LoadSegment(const std::string& fileName) = 0;
};

class DirectMusicPerformance {
 public:
  virtual ~DirectMusicPerformance() = default;
  // Readies the performance for this window; the platform supplies its own
  // sound output. (platform/music ignores the window's handle.)
  virtual void Init(std::uintptr_t windowHandle) = 0;
  virtual std::int32_t GetPortCount() = 0;
  // index runs from 1 to GetPortCount().
  virtual std::string GetPortName(std::int32_t index) = 0;
  // All output goes to that port (1-based, or -1 for the default port).
  // (platform/music plays the sixteen channels of one group and ignores
  // channelGroups.)
  virtual void SetPort(std::int32_t index, std::int32_t channelGroups) = 0;
  virtual void AddNotificationType(std::int32_t type) = 0;
  // The channel is signalled once for every notification queued.
  virtual void SetNotificationHandle(std::int32_t channelId) = 0;
  // Fills the record with the oldest queued notification, which leaves the
  // queue; leaves it alone and returns false when nothing is queued. The end
  // of a song is never dropped from the queue to make room. The platform's
  // own news for the user (its sound changed, or it has none) comes first,
  // as a tw::Error thrown by this call, once; kErrNoSound says that no song
  // can sound, and what plays is to be stopped.
  virtual bool GetNotificationPMSG(DMUS_NOTIFICATION_PMSG& record) = 0;
  // (Ignored by platform/music, as SetAutoDownloadEnable.)
  virtual void SetMasterAutoDownload(bool enable) = 0;
  // Starts the segment at once from its start point, replacing (and stopping)
  // whatever this performance plays; it then plays by itself to its end,
  // where kSegmentEnded is queued. The end of the song replaced, queued and
  // not yet taken, leaves the queue: a song's end acts only on its own song.
  // (platform/music plays every segment that way and ignores flags and
  // startTime.)
  virtual std::shared_ptr<DirectMusicSegmentState> PlaySegment(
      const std::shared_ptr<DirectMusicSegment>& segment, std::int32_t flags, std::int32_t startTime) = 0;
  // Stops that instance at once; a stopped instance never queues kSegmentEnded,
  // and its end, when queued and not yet taken, leaves the queue. (platform/music
  // always stops at once and ignores time and flags.)
  virtual void Stop(const std::shared_ptr<DirectMusicSegment>& segment,
                    const std::shared_ptr<DirectMusicSegmentState>& state, std::int32_t time,
                    std::int32_t flags) = 0;
  // The current music time, advancing at the tempo of the music playing.
  virtual std::int32_t GetMusicTime() = 0;
  // The tempo at that time of the song just started; until receives the time
  // up to which it holds.
  virtual double GetTempo(std::int32_t time, std::int32_t& until) = 0;
  // The overall level in hundredths of a decibel.
  virtual void SetMasterVolume(std::int32_t level) = 0;
};

// The platform's root object.
class DirectX7 {
 public:
  virtual ~DirectX7() = default;
  virtual std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate() = 0;
  virtual std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate() = 0;
  // From now on each signal of the returned channel calls
  // receiver->DXCallback(channel id) on the GUI thread, from its event loop
  // (never from inside a platform call).
  virtual std::int32_t CreateEvent(DirectXEvent* receiver) = 0;
  // Makes the file the sound of the platform's synthesizer from now on, and
  // remembers the choice for the next runs. A file that is no SoundFont is
  // refused at once (tw::Error); the file then loads in the background while
  // the song plays on, and continues on it once loaded. A load that fails is
  // told through the performance's notifications, and the old sound stays.
  virtual void UseSoundFont(const std::string& fileName) = 0;
};

}  // namespace tw
