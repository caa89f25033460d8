#include "platform/music/MusicRoot.h"

#include "common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/music/ChannelRegistry.h"
#include "platform/music/MusicLoader.h"
#include "platform/music/MusicPerformance.h"
#include "platform/music/NotifyChannel.h"
#include "platform/music/SongRelay.h"
#include "platform/music/SynthHost.h"

namespace tw {

namespace {

// Tells the user that the SoundFont failed to load while a song waited for
// it, in the message box a failed start shows, with the same text; and that
// the sound bank of a song that started then could not be used. It lives
// for the whole program: queued calls may reach it after its root is gone.
class LoadFailureReport final : public DirectXEvent {
 public:
  void Watch(std::weak_ptr<SynthHost> host) { host_ = std::move(host); }
  void DXCallback(std::int32_t) override {
    if (const auto host = host_.lock()) {
      if (const auto error = host->LoadError()) {
        MsgBox(error->Description(), kVbInformation);
      }
      // A song's own bank refused once the SoundFont had loaded: the song
      // plays on with the SoundFont alone, as the engine says for a bank
      // refused at the song's start.
      if (const std::string warning = host->TakeBankWarning(); !warning.empty()) {
        MsgBox(warning, kVbInformation, "Attenzione");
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

MusicRoot::MusicRoot(std::shared_ptr<SynthHost> host)
    : host_(std::move(host)),
      channels_(std::make_shared<ChannelRegistry>()),
      relay_(std::make_shared<SongRelay>(host_)) {}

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
  return std::make_shared<MusicPerformance>(host_, channels_, relay_);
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

}  // namespace tw
