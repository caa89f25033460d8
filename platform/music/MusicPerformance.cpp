#include "platform/music/MusicPerformance.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "common/Error.h"
#include "common/MidiBytes.h"
#include "platform/music/AlsaPorts.h"
#include "platform/music/ChannelRegistry.h"
#include "platform/music/Chase.h"
#include "platform/music/MusicSegment.h"
#include "platform/music/MusicSegmentState.h"
#include "platform/music/Notifier.h"
#include "platform/music/SongRelay.h"
#include "platform/music/SynthHost.h"

namespace tw {

namespace {

constexpr std::int32_t kDefaultPort = -1;
// A window that reads a song's end is told this long before the song's last
// frame renders: the time it has to choose and load the next song, which
// then begins at that very frame. The synthesizer renders up to about a
// tenth of a second ahead of what is heard, a period (12 ms) at a time; this
// leaves a busy machine several periods.
constexpr double kEndNoticeSeconds = 0.1;

[[noreturn]] void RaiseObjectNotSet() { throw Error(kErrObjectNotSet, "Variabile oggetto non impostata."); }

}  // namespace

MusicPerformance::MusicPerformance(std::shared_ptr<SynthHost> host, std::shared_ptr<ChannelRegistry> channels,
                                   std::shared_ptr<SongRelay> relay)
    : host_(std::move(host)),
      board_(host_->Board()),
      channels_(std::move(channels)),
      relay_(std::move(relay)),
      player_(host_->SampleRate()) {
  // Nothing here waits for the SoundFont or asks ALSA: the engine makes a new
  // performance at every stop.
  board_->Attach(&player_);
}

MusicPerformance::~MusicPerformance() {
  std::shared_ptr<NotifyChannel> channel;
  std::shared_ptr<Instance> finishing;
  std::uint16_t silence = 0;
  {
    std::lock_guard lock(board_->Mutex());
    // A performance that is gone signals nobody.
    channel = player_.SwapChannel(nullptr);
    player_.StopAll(ClockNow());
    // A song told as ended plays its last frames on in the relay; elsewhere
    // (an ALSA port, no relay) it stops with its performance.
    finishing = player_.TakeFinishing();
    if (finishing && relay_ && !alsa_) {
      finishing = relay_->Held().Adopt(std::move(finishing));
    } else if (finishing) {
      finishing->state = InstanceState::Stopped;
      silence |= finishing->data->channels;
    }
    silence |= player_.TakeSilence();
  }
  if (alsa_) {
    {
      std::lock_guard lock(board_->Mutex());
      player_.AddSilence(silence);
    }
    alsa_.reset();
  } else {
    // The host silences the channels at its next block, after this player is gone.
    board_->Detach(&player_, silence);
  }
}

void MusicPerformance::Init(std::uintptr_t) { ListPorts(); }

void MusicPerformance::ListPorts() {
  portNames_.assign(1, kSynthesizerPortName);
  alsaClients_.clear();
  alsaPorts_.clear();
  for (const AlsaPort& p : ListAlsaOutputPorts()) {
    portNames_.push_back(p.Name);
    alsaClients_.push_back(p.Client);
    alsaPorts_.push_back(p.Port);
  }
  listed_ = true;
}

std::int32_t MusicPerformance::GetPortCount() {
  if (!listed_) {
    ListPorts();
  }
  return static_cast<std::int32_t>(portNames_.size());
}

std::string MusicPerformance::GetPortName(std::int32_t index) {
  if (index < 1 || index > GetPortCount()) {
    RaiseInvalidArgument();
  }
  return portNames_[static_cast<std::size_t>(index - 1)];
}

std::int64_t MusicPerformance::ClockNow() const {
  // On the synthesizer the performance's time is what the listener hears:
  // positions, lyrics, stops and seeks follow the sound, not the rendering,
  // which runs ahead of it by the output's buffer.
  return alsa_ ? PortPlayback::Now(player_.SampleRate()) : board_->HeardFrame();
}

void MusicPerformance::SetPort(std::int32_t index, std::int32_t) {
  if (index == kDefaultPort) {
    index = 1;
  }
  if (index < 1 || index > GetPortCount()) {
    RaiseInvalidArgument();
  }
  if (index == port_) {
    return;
  }
  // Open the new port first: a port that fails leaves everything as it was.
  std::unique_ptr<AlsaPlayback> next;
  if (index > 1) {
    const auto i = static_cast<std::size_t>(index - 2);
    next = std::make_unique<AlsaPlayback>(AlsaPort{portNames_[i + 1], alsaClients_[i], alsaPorts_[i]},
                                          player_, board_->Mutex());
  }
  // Leave the old port: what sounds there is silenced.
  const std::int64_t oldNow = ClockNow();
  std::uint16_t sounding = 0;
  {
    std::lock_guard lock(board_->Mutex());
    const auto& current = player_.Current();
    if (current && current->state == InstanceState::Playing) {
      sounding = current->data->channels;
    }
  }
  if (alsa_) {
    {
      std::lock_guard lock(board_->Mutex());
      player_.AddSilence(sounding);
    }
    alsa_.reset();
  } else {
    board_->Detach(&player_, static_cast<std::uint16_t>(sounding | [this] {
      std::lock_guard lock(board_->Mutex());
      return player_.TakeSilence();
    }()));
  }
  // The song goes on from where it is, chased on the new port. A song still
  // waiting for its first block has sent nothing yet: its own chase stands.
  double tick = -1.0;
  std::shared_ptr<Instance> current;
  {
    std::lock_guard lock(board_->Mutex());
    current = player_.Current();
    if (current && !current->waiting) {
      tick = player_.SongTickAt(oldNow);
    }
  }
  std::vector<SongEvent> chase;
  if (tick >= 0.0 && current) {
    chase = BuildChase(current->data->song, static_cast<std::int32_t>(std::ceil(tick)));
  }
  alsa_ = std::move(next);
  port_ = index;
  {
    std::lock_guard lock(board_->Mutex());
    UpdateEndNotice();
    player_.Rebase(ClockNow() - oldNow);
    if (tick >= 0.0 && current && current->state == InstanceState::Playing) {
      current->chase.swap(chase);
      current->chaseSent = false;
    }
    if (alsa_) {
      // An ALSA port is ready at once: a waiting song starts now.
      player_.AnchorAt(ClockNow());
    }
  }
  if (alsa_) {
    SendMasterVolumeToPort();
    alsa_->Start();
  } else {
    host_->SetLevel(level_);
    board_->Attach(&player_);
    // A song that plays on needs the output; one that does not lets it close again.
    host_->RequestOutput();
  }
}

void MusicPerformance::AddNotificationType(std::int32_t type) {
  if (type == kNotifySegment) {
    std::lock_guard lock(board_->Mutex());
    player_.EnableNotifications();
  }
}

void MusicPerformance::SetNotificationHandle(std::int32_t channelId) {
  std::shared_ptr<NotifyChannel> channel;
  if (channelId != 0) {
    channel = channels_->Find(channelId);
    if (!channel) {
      RaiseInvalidArgument();
    }
    channel->MarkAttached();
  }
  std::lock_guard lock(board_->Mutex());
  notified_ = channel != nullptr;
  UpdateEndNotice();
  channel = player_.SwapChannel(std::move(channel));
  // The previous channel is released here, on the GUI thread, after the lock.
}

void MusicPerformance::UpdateEndNotice() {
  // Only a window reading the ends needs them early, and only the
  // synthesizer has a relay to play a song's last frames on.
  player_.SetEndNotice(notified_ && !alsa_ && relay_ ? kEndNoticeSeconds * player_.SampleRate() : 0.0);
}

bool MusicPerformance::GetNotificationPMSG(DMUS_NOTIFICATION_PMSG& record) {
  // The synthesizer's news for the user comes first, as the error of this
  // call: the window's error trap shows it. One that leaves no SoundFont to
  // play with stops the song (kErrNoSound); a titled one is a warning the
  // song plays on through (a song's own bank refused once the SoundFont had
  // loaded), which the engine says as it says one refused at the start.
  if (std::optional<SoundNotice> notice = host_->TakeNotice()) {
    const int number = !notice->title.empty() ? kErrSongBankRefused
                       : notice->stopsSong    ? kErrNoSound
                                              : kErrPlatform;
    throw Error(number, notice->text);
  }
  std::lock_guard lock(board_->Mutex());
  return player_.TakeNotification(record);
}

std::shared_ptr<DirectMusicSegmentState> MusicPerformance::PlaySegment(
    const std::shared_ptr<DirectMusicSegment>& segment, std::int32_t, std::int32_t) {
  // Only our own segments can play; flags and start time ask for the one way
  // this platform plays: at once, replacing what plays.
  const auto music = std::dynamic_pointer_cast<MusicSegment>(segment);
  if (!music) {
    RaiseObjectNotSet();
  }
  // Nothing here waits for the SoundFont or the audio device: on the
  // synthesizer the song starts at the first block rendered once both are
  // there, and until then its music time stands at its start. A SoundFont
  // known to have failed is reported here, as the song's own error.
  if (!alsa_) {
    host_->ThrowIfFailed();
    // The song's own bank goes on top for this song; a song without one
    // takes the last song's off. An external port plays its own sounds.
    music->SetBankWarning(host_->StackSongBank(music->Bank()));
  }
  const std::int32_t start = music->StartPoint();
  auto instance = std::make_shared<Instance>(music->Data(), start,
                                             BuildChase(music->Data()->song, FirstTickPlayed(start)));
  std::shared_ptr<Instance> old;
  std::shared_ptr<Instance> displaced;
  {
    std::lock_guard lock(board_->Mutex());
    if (relay_ && !alsa_) {
      // The last song of the previous performance, if it still plays its
      // last frames: this one begins where it ends.
      displaced = player_.Adopt(relay_->Held().TakeFinishing());
    }
    old = player_.Start(instance, ClockNow(), alsa_ ? Player::Anchor::Now : Player::Anchor::FirstBlock);
  }
  if (alsa_) {
    alsa_->Wake();
  } else {
    host_->SetLevel(level_);
    host_->RequestOutput();
  }
  return std::make_shared<MusicSegmentState>(std::move(instance));
}

void MusicPerformance::Stop(const std::shared_ptr<DirectMusicSegment>& segment,
                            const std::shared_ptr<DirectMusicSegmentState>& state, std::int32_t,
                            std::int32_t) {
  std::lock_guard lock(board_->Mutex());
  const auto& current = player_.Current();
  if (auto s = std::dynamic_pointer_cast<MusicSegmentState>(state)) {
    player_.Stop(s->Get(), ClockNow());
  } else if (auto m = std::dynamic_pointer_cast<MusicSegment>(segment)) {
    if (current && current->data == m->Data()) {
      player_.StopAll(ClockNow());
    }
  } else if (!segment && !state) {
    player_.StopAll(ClockNow());
  }
  if (alsa_) {
    alsa_->Wake();
  }
}

std::int32_t MusicPerformance::GetMusicTime() {
  std::lock_guard lock(board_->Mutex());
  return player_.MusicTimeAt(ClockNow());
}

double MusicPerformance::GetTempo(std::int32_t time, std::int32_t& until) {
  std::lock_guard lock(board_->Mutex());
  return player_.TempoAt(time, until);
}

void MusicPerformance::SetMasterVolume(std::int32_t level) {
  level_ = level;
  if (alsa_) {
    SendMasterVolumeToPort();
  } else {
    host_->SetLevel(level);
  }
}

void MusicPerformance::SendMasterVolumeToPort() {
  // An external device takes the General MIDI master volume, which cannot go
  // above its full level: levels above 0 dB play at full level there.
  const double gain = std::min(1.0, std::pow(10.0, level_ / 2000.0));
  const auto value = static_cast<int>(std::lround(gain * 16383.0));
  const std::uint8_t sysex[8] = {kSysEx,
                                 kUniversalRealTime,
                                 kAllDevices,
                                 kDeviceControl,
                                 kMasterVolume,
                                 static_cast<std::uint8_t>(value & kDataMask),
                                 static_cast<std::uint8_t>(value >> 7),
                                 kEndOfSysEx};
  // The port's own thread writes it, outside the synthesizer's lock.
  alsa_->Post(sysex);
}

}  // namespace tw
