#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/MusicPlatform.h"
#include "platform/music/Player.h"
#include "platform/music/PlayerDeck.h"

namespace tw {

class AlsaPlayback;
class ChannelRegistry;
class NotifyChannel;
class PlayerBoard;
class PlayerDeck;
class SongRelay;
class SynthHost;

// The name of port 1, the built-in synthesizer; the engine looks for it.
inline constexpr const char* kSynthesizerPortName = "Microsoft Synthesizer";

// A performance: one Player on port 1 (the synthesizer) or on an ALSA port.
// GUI thread only, like every platform object. It keeps a player of its own
// (the clock the engine reads, and every decision) and hands a twin to the
// output in use, whose rendering thread alone moves it along: each change is
// a command posted to that output's deck (PlayerDeck), taken there at its
// next block, or at once when nothing renders. Reads (GetMusicTime,
// GetTempo, a state's start time) answer from the performance's own player,
// which first takes in what the rendering side has found (Player::Follow);
// notifications come from the twin's queue, without a lock.
class MusicPerformance final : public DirectMusicPerformance {
 public:
  // relay: where a song whose end was told plays its last frames once this
  // performance is gone, and where this one's first song finds it; none
  // (nullptr) cuts such a song with its performance.
  MusicPerformance(std::shared_ptr<SynthHost> host, std::shared_ptr<ChannelRegistry> channels,
                   std::shared_ptr<SongRelay> relay = nullptr);
  ~MusicPerformance() override;

  void Init(std::uintptr_t windowHandle) override;
  std::int32_t GetPortCount() override;
  std::string GetPortName(std::int32_t index) override;
  void SetPort(std::int32_t index, std::int32_t channelGroups) override;
  void AddNotificationType(std::int32_t type) override;
  void SetNotificationHandle(std::int32_t channelId) override;
  bool GetNotificationPMSG(DMUS_NOTIFICATION_PMSG& record) override;
  // The SoundFont's instruments are all loaded with it: nothing to switch.
  void SetMasterAutoDownload(bool) override {}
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
  double EndNoticeFrames() const;
  void UpdateEndNotice(Player& twin) const;
  PlayerDeck& Deck() const;
  void Attach();
  // The twin's notifications not read yet, kept here before it leaves.
  void CarryNotifications();
  void Post(PlayerCommand command);

  std::shared_ptr<SynthHost> host_;
  std::shared_ptr<PlayerBoard> board_;  // the host's: the synthesizer's players
  std::shared_ptr<ChannelRegistry> channels_;
  std::shared_ptr<SongRelay> relay_;
  Player player_;               // the performance's own
  Player* renderer_ = nullptr;  // its twin, owned by the output's deck
  std::shared_ptr<NotifyChannel> channel_;
  std::deque<DMUS_NOTIFICATION_PMSG> carried_;
  bool notified_ = false;               // a channel is set: a window reads the ends
  std::vector<std::string> portNames_;  // port i is portNames_[i - 1]
  std::vector<int> alsaClients_, alsaPorts_;
  bool listed_ = false;
  std::int32_t port_ = 1;
  std::unique_ptr<AlsaPlayback> alsa_;
  std::int32_t level_ = 0;
};

}  // namespace tw
