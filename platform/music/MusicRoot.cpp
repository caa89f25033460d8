#include "platform/music/MusicRoot.h"

#include <fstream>

#include "common/Error.h"
#include "platform/music/ChannelRegistry.h"
#include "platform/music/MusicLoader.h"
#include "platform/music/MusicPerformance.h"
#include "platform/music/NotifyChannel.h"
#include "platform/music/SongRelay.h"
#include "platform/music/SynthHost.h"
#include "platform/music/Synthesizer.h"

namespace tw {

MusicRoot::MusicRoot(std::shared_ptr<SynthHost> host)
    : host_(std::move(host)),
      channels_(std::make_shared<ChannelRegistry>()),
      relay_(std::make_shared<SongRelay>(host_)) {}

MusicRoot::~MusicRoot() {
  // The channel's wake-up goes to this root's notifier: the host must not
  // signal it once the root is gone.
  if (notices_) {
    host_->ClearNoticeChannel(notices_.get());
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
  if (receiver != nullptr && !notices_) {
    notices_ = channels_->Open(receiver);
    host_->SetNoticeChannel(notices_);
  }
  return id;
}

void MusicRoot::UseSoundFont(const std::string& fileName) {
  // Only the file's first bytes are read here, on the GUI thread: a file
  // that is plainly no SoundFont is refused at once, in the user's words.
  std::ifstream in(fileName, std::ios::binary);
  std::uint8_t head[12] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (!in || !LooksLikeSoundFont(head)) {
    throw Error(kErrPlatform,
                "Il file " + fileName +
                    " non è un SoundFont (.sf2 o .sf3): il sintetizzatore continua con quello di prima.");
  }
  host_->UseSoundFont(fileName);
}

}  // namespace tw
