#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MusicPlatform.h"
#include "platform/music/Player.h"

namespace tw {

class AlsaPlayback;
class Notifier;
class NotifyChannel;
class SynthHost;

// The name of port 1, the built-in synthesizer; the engine looks for it.
inline constexpr const char* kSynthesizerPortName = "Microsoft Synthesizer";

// The notification channels of one root, shared with its performances; GUI
// thread only. The Notifier is made by the first CreateEvent that names a
// receiver; a channel without a receiver (a tool without a window) only
// gives its id, and its signals go nowhere.
class ChannelRegistry {
 public:
  ChannelRegistry();
  ~ChannelRegistry();
  std::shared_ptr<NotifyChannel> Open(DirectXEvent* receiver);
  std::shared_ptr<NotifyChannel> Find(std::int32_t id) const;

 private:
  std::int32_t nextId_ = 1;
  std::unique_ptr<Notifier> notifier_;
  std::vector<std::shared_ptr<NotifyChannel>> unattended_;
};

class MusicSegment final : public DirectMusicSegment {
 public:
  explicit MusicSegment(std::shared_ptr<const SongData> data) : data_(std::move(data)) {}

  void SetStandardMidiFile() override { standardMidiFile_ = true; }
  void SetAutoDownloadEnable(bool enable) override { autoDownload_ = enable; }
  void SetStartPoint(std::int32_t musicTime) override;
  std::int32_t GetLength() override { return data_->song.Length; }
  std::vector<TempoPoint> GetTempoMap() override { return data_->tempo.Points(); }

  const std::shared_ptr<const SongData>& Data() const noexcept { return data_; }
  std::int32_t StartPoint() const noexcept { return startPoint_; }

 private:
  std::shared_ptr<const SongData> data_;
  std::int32_t startPoint_ = 0;
  bool standardMidiFile_ = false;
  // Every instrument of the SoundFont is loaded with it, so the switch
  // changes nothing: a song always sounds with its own instruments.
  bool autoDownload_ = false;
};

class MusicSegmentState final : public DirectMusicSegmentState {
 public:
  explicit MusicSegmentState(std::shared_ptr<Instance> instance) : instance_(std::move(instance)) {}
  std::int32_t GetStartTime() override { return instance_->startMusicTime; }
  const Instance* Get() const noexcept { return instance_.get(); }

 private:
  // startMusicTime is set before the state is handed out and never changes.
  std::shared_ptr<Instance> instance_;
};

class MusicLoader final : public DirectMusicLoader {
 public:
  // Reads the file afresh every time: nothing is cached.
  std::shared_ptr<DirectMusicSegment> LoadSegment(const std::string& fileName) override;
};

// A performance: one Player on port 1 (the synthesizer) or on an ALSA port.
// GUI thread only, like every platform object; see Player for the rest.
class MusicPerformance final : public DirectMusicPerformance {
 public:
  MusicPerformance(std::shared_ptr<SynthHost> host, std::shared_ptr<ChannelRegistry> channels);
  ~MusicPerformance() override;

  void Init(std::uintptr_t windowHandle) override;
  std::int32_t GetPortCount() override;
  std::string GetPortName(std::int32_t index) override;
  void SetPort(std::int32_t index, std::int32_t channelGroups) override;
  void AddNotificationType(std::int32_t type) override;
  void SetNotificationHandle(std::int32_t channelId) override;
  bool GetNotificationPMSG(DMUS_NOTIFICATION_PMSG& record) override;
  void SetMasterAutoDownload(bool enable) override { autoDownload_ = enable; }
  std::shared_ptr<DirectMusicSegmentState> PlaySegment(const std::shared_ptr<DirectMusicSegment>& segment,
                                                       std::int32_t flags, std::int32_t startTime) override;
  void Stop(const std::shared_ptr<DirectMusicSegment>& segment,
            const std::shared_ptr<DirectMusicSegmentState>& state, std::int32_t time,
            std::int32_t flags) override;
  std::int32_t GetMusicTime() override;
  double GetTempo(std::int32_t time, std::int32_t& until) override;
  void SetMasterVolume(std::int32_t level) override;

  // The port in use, 1-based.
  std::int32_t Port() const noexcept { return port_; }

 private:
  void ListPorts();
  std::int64_t ClockNow() const;
  void SendMasterVolumeToPort();

  std::shared_ptr<SynthHost> host_;
  std::shared_ptr<ChannelRegistry> channels_;
  Player player_;
  std::vector<std::string> portNames_;  // port i is portNames_[i - 1]
  std::vector<int> alsaClients_, alsaPorts_;
  bool listed_ = false;
  std::int32_t port_ = 1;
  std::unique_ptr<AlsaPlayback> alsa_;
  std::int32_t level_ = 0;
  bool autoDownload_ = false;
};

class MusicRoot final : public DirectX7 {
 public:
  explicit MusicRoot(std::shared_ptr<SynthHost> host);
  ~MusicRoot() override;
  std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate() override;
  std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate() override;
  // The first receiver named also opens the channel through which a SoundFont
  // that fails while a song waits for it is shown to the user.
  std::int32_t CreateEvent(DirectXEvent* receiver) override;

 private:
  std::shared_ptr<SynthHost> host_;
  std::shared_ptr<ChannelRegistry> channels_;
  std::shared_ptr<NotifyChannel> loadFailure_;
};

}  // namespace tw
