#include "platform/music/DirectMusic.h"

#include <algorithm>

#include "common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/music/Notifier.h"
#include "platform/music/Platform.h"
#include "platform/music/SongFile.h"
#include "platform/music/SynthHost.h"

namespace tw {

namespace {

// Tells the user that the SoundFont failed to load while a song waited for
// it, in the message box a failed start shows, with the same text. It lives
// for the whole program: queued calls may reach it after its root is gone.
class LoadFailureReport final : public DirectXEvent {
 public:
  void Watch(std::weak_ptr<SynthHost> host) { host_ = std::move(host); }
  void DXCallback(std::int32_t) override {
    if (const auto host = host_.lock()) {
      if (const auto error = host->LoadError()) {
        MsgBox(error->Description(), kVbInformation);
      }
    }
  }

 private:
  std::weak_ptr<SynthHost> host_;  // GUI thread only
};

LoadFailureReport& TheLoadFailureReport() {
  static LoadFailureReport report;
  return report;
}

}  // namespace

ChannelRegistry::ChannelRegistry() = default;
ChannelRegistry::~ChannelRegistry() = default;

std::shared_ptr<NotifyChannel> ChannelRegistry::Open(DirectXEvent* receiver) {
  const std::int32_t id = nextId_++;
  if (receiver != nullptr) {
    if (!notifier_) {
      notifier_ = std::make_unique<Notifier>();
    }
    return notifier_->Open(id, receiver);
  }
  std::erase_if(unattended_,
                [](const std::shared_ptr<NotifyChannel>& c) { return c->Attached() && c.use_count() == 1; });
  auto channel = std::make_shared<NotifyChannel>(id, -1);
  unattended_.push_back(channel);
  return channel;
}

std::shared_ptr<NotifyChannel> ChannelRegistry::Find(std::int32_t id) const {
  if (notifier_) {
    if (auto channel = notifier_->Find(id)) {
      return channel;
    }
  }
  for (const auto& c : unattended_) {
    if (c->Id() == id) {
      return c;
    }
  }
  return nullptr;
}

void MusicSegment::SetStartPoint(std::int32_t musicTime) {
  // A point before the song's start is its start; one past its end plays
  // nothing and ends at once.
  startPoint_ = std::max<std::int32_t>(musicTime, 0);
}

std::shared_ptr<DirectMusicSegment> MusicLoader::LoadSegment(const std::string& fileName) {
  return std::make_shared<MusicSegment>(std::make_shared<const SongData>(LoadSongFile(fileName)));
}

MusicRoot::MusicRoot(std::shared_ptr<SynthHost> host)
    : host_(std::move(host)), channels_(std::make_shared<ChannelRegistry>()) {}

MusicRoot::~MusicRoot() {
  // The channel's wake-up goes to this root's notifier: the host must not
  // signal it once the root is gone.
  if (loadFailure_) {
    host_->ClearLoadFailureChannel(loadFailure_.get());
  }
}

std::shared_ptr<DirectMusicLoader> MusicRoot::DirectMusicLoaderCreate() {
  return std::make_shared<MusicLoader>();
}

std::shared_ptr<DirectMusicPerformance> MusicRoot::DirectMusicPerformanceCreate() {
  return std::make_shared<MusicPerformance>(host_, channels_);
}

std::int32_t MusicRoot::CreateEvent(DirectXEvent* receiver) {
  const std::int32_t id = channels_->Open(receiver)->Id();
  if (receiver != nullptr && !loadFailure_) {
    TheLoadFailureReport().Watch(host_);
    loadFailure_ = channels_->Open(&TheLoadFailureReport());
    host_->SetLoadFailureChannel(loadFailure_);
  }
  return id;
}

namespace {

// The process's one synthesizer with a real audio output: made (and its
// SoundFont load started) by the first CreateDirectX7, released by
// ShutdownMusicPlatform rather than by a static destructor, which would run
// after the application object and with the audio thread still going.
std::shared_ptr<SynthHost>& SharedHost() {
  static std::shared_ptr<SynthHost> host;
  return host;
}

}  // namespace

std::shared_ptr<DirectX7> CreateDirectX7() {
  std::shared_ptr<SynthHost>& host = SharedHost();
  if (!host) {
    host = std::make_shared<SynthHost>(SynthHost::Options{});
  }
  return std::make_shared<MusicRoot>(host);
}

void ShutdownMusicPlatform() { SharedHost().reset(); }

std::shared_ptr<DirectX7> CreateDirectX7(std::shared_ptr<SynthHost> host) {
  return std::make_shared<MusicRoot>(std::move(host));
}

}  // namespace tw
