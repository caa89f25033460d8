#include "platform/music/MusicPerformance.h"

#include <cmath>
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
  Attach();
}

MusicPerformance::~MusicPerformance() {
  // A performance that is gone signals nobody; its song stops. A song told
  // as ended plays its last frames on in the relay; elsewhere (an ALSA port,
  // no relay) it stops with its performance. Both players do the same, the
  // twin as the performance's own decides.
  player_.Follow();
  const bool relays = relay_ && !alsa_;
  PlayerCommand leave(PlayerCommand::Kind::Leave, renderer_);
  leave.flag = true;
  leave.frame = ClockNow();
  leave.decision = player_.Decide();
  player_.StopAs(player_.Current().get(), leave.frame, leave.decision.currentFinishing);
  leave.relayDecision = player_.Decide();
  std::shared_ptr<Instance> finishing = player_.TakeFinishingAs(leave.relayDecision);
  if (finishing && relays) {
    relay_->Held().Follow();
    finishing = relay_->Held().Adopt(std::move(finishing));
    leave.relay = relay_->Renderer();
  } else if (finishing) {
    finishing->state = InstanceState::Stopped;
  }
  try {
    Deck().Post(std::move(leave));
  } catch (...) {  // NOLINT(bugprone-empty-catch): only an Attach can be refused
  }
  // The port's thread ends and silences what the player used there.
  alsa_.reset();
}

PlayerDeck& MusicPerformance::Deck() const {
  return alsa_ ? static_cast<PlayerDeck&>(*alsa_) : static_cast<PlayerDeck&>(*board_);
}

void MusicPerformance::Post(PlayerCommand command) {
  command.player = renderer_;
  Deck().Post(std::move(command));
}

void MusicPerformance::Attach() {
  std::unique_ptr<Player> twin = std::make_unique<Player>(host_->SampleRate());
  renderer_ = twin.get();
  PlayerCommand attach(PlayerCommand::Kind::Attach);
  attach.owned = std::move(twin);
  Deck().Post(std::move(attach));
}

void MusicPerformance::CarryNotifications() {
  DMUS_NOTIFICATION_PMSG record;
  while (renderer_->TakeNotification(record)) {
    carried_.push_back(record);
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
                                          player_.SampleRate());
  }
  // Leave the old port: what sounds there is silenced, and the twin there
  // goes (its notifications not read yet stay here).
  player_.Follow();
  const std::int64_t oldNow = ClockNow();
  CarryNotifications();
  Post(PlayerCommand(PlayerCommand::Kind::Leave));
  alsa_.reset();
  // The song goes on from where it is, chased on the new port. A song still
  // waiting for its first block has sent nothing yet: its own chase stands.
  double tick = -1.0;
  if (const std::shared_ptr<Instance>& current = player_.Current(); current && !current->waiting) {
    tick = player_.SongTickAt(oldNow);
  }
  alsa_ = std::move(next);
  port_ = index;
  player_.Rebase(ClockNow() - oldNow);
  if (alsa_) {
    // An ALSA port is ready at once: a waiting song starts now.
    player_.AnchorAt(ClockNow());
  }
  std::unique_ptr<Player> twin = player_.MakeTwin(tick, ClockNow());
  twin->SwapChannel(channel_);
  UpdateEndNotice(*twin);
  renderer_ = twin.get();
  PlayerCommand attach(PlayerCommand::Kind::Attach);
  attach.owned = std::move(twin);
  Deck().Post(std::move(attach));
  if (alsa_) {
    SendMasterVolumeToPort();
    alsa_->Start();
  } else {
    host_->SetLevel(level_);
    // A song that plays on needs the output; one that does not lets it close again.
    host_->RequestOutput();
  }
}

void MusicPerformance::AddNotificationType(std::int32_t type) {
  if (type == kNotifySegment) {
    player_.EnableNotifications();
    Post(PlayerCommand(PlayerCommand::Kind::Notify));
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
  notified_ = channel != nullptr;
  channel_ = channel;
  PlayerCommand swap(PlayerCommand::Kind::Channel);
  swap.channel = std::move(channel);
  // The previous channel comes back to be released on this thread.
  Post(std::move(swap));
  PlayerCommand notice(PlayerCommand::Kind::EndNotice);
  notice.value = EndNoticeFrames();
  Post(std::move(notice));
}

double MusicPerformance::EndNoticeFrames() const {
  // Only a window reading the ends needs them early, and only the
  // synthesizer has a relay to play a song's last frames on.
  return notified_ && !alsa_ && relay_ ? kEndNoticeSeconds * player_.SampleRate() : 0.0;
}

void MusicPerformance::UpdateEndNotice(Player& twin) const { twin.SetEndNotice(EndNoticeFrames()); }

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
  Deck().Collect();
  if (!carried_.empty()) {
    record = carried_.front();
    carried_.pop_front();
    return true;
  }
  return renderer_->TakeNotification(record);
}

std::shared_ptr<DirectMusicSegmentState> MusicPerformance::PlaySegment(
    const std::shared_ptr<DirectMusicSegment>& segment, std::int32_t, std::int32_t) {
  // Only our own segments can play, at once, replacing what plays.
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
  auto instance = std::make_shared<Instance>(music->Data(), start, std::vector<SongEvent>{});
  auto twin = std::make_shared<Instance>(music->Data(), start,
                                         BuildChase(music->Data()->song, FirstTickPlayed(start)));
  instance->twin = twin;
  player_.Follow();
  PlayerCommand command(PlayerCommand::Kind::Start);
  if (relay_ && !alsa_) {
    // The last song of the previous performance, if it still plays its
    // last frames: this one begins where it ends.
    Player& held = relay_->Held();
    held.Follow();
    command.relay = relay_->Renderer();
    command.relayDecision = held.Decide();
    player_.Adopt(held.TakeFinishingAs(command.relayDecision));
  }
  command.frame = ClockNow();
  command.anchor = alsa_ ? Player::Anchor::Now : Player::Anchor::FirstBlock;
  command.decision = player_.Decide();
  player_.StartAs(instance, command.frame, command.anchor, command.decision);
  command.instance = std::move(twin);
  // A song's end not read yet acts only on its own song.
  std::erase_if(carried_,
                [](const DMUS_NOTIFICATION_PMSG& r) { return r.NotificationOption == kSegmentEnded; });
  Post(std::move(command));
  if (!alsa_) {
    host_->SetLevel(level_);
    host_->RequestOutput();
  }
  return std::make_shared<MusicSegmentState>(std::move(instance));
}

void MusicPerformance::Stop(const std::shared_ptr<DirectMusicSegment>& segment,
                            const std::shared_ptr<DirectMusicSegmentState>& state, std::int32_t,
                            std::int32_t) {
  player_.Follow();
  const std::shared_ptr<Instance>& current = player_.Current();
  const Instance* target = nullptr;
  if (auto s = std::dynamic_pointer_cast<MusicSegmentState>(state)) {
    target = s->Get();
  } else if (auto m = std::dynamic_pointer_cast<MusicSegment>(segment)) {
    if (current && current->data == m->Data()) {
      target = current.get();
    }
  } else if (!segment && !state) {
    target = current.get();
  }
  if (target == nullptr || target != current.get()) {
    return;  // not what plays: nothing to stop
  }
  PlayerCommand command(PlayerCommand::Kind::Stop);
  command.frame = ClockNow();
  command.flag = player_.Decide().currentFinishing;
  command.target = current->twin;
  player_.StopAs(target, command.frame, command.flag);
  std::erase_if(carried_,
                [](const DMUS_NOTIFICATION_PMSG& r) { return r.NotificationOption == kSegmentEnded; });
  Post(std::move(command));
}

std::int32_t MusicPerformance::GetMusicTime() {
  // Asked many times a second while a song plays: a good moment to release
  // what the rendering thread handed back, and to move on commands that
  // found its ring full.
  Deck().Collect();
  player_.Follow();
  return player_.MusicTimeAt(ClockNow());
}

double MusicPerformance::GetTempo(std::int32_t time, std::int32_t& until) {
  player_.Follow();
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
  // The port's own thread writes it, ahead of the song's next events.
  alsa_->Message(sysex);
}

}  // namespace tw
