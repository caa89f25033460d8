#include "platform/music/DirectMusic.h"

#include <algorithm>

#include "common/Error.h"
#include "platform/music/Notifier.h"
#include "platform/music/Platform.h"
#include "platform/music/SongFile.h"
#include "platform/music/SynthHost.h"

namespace tw {


ChannelRegistry::ChannelRegistry() = default;
ChannelRegistry::~ChannelRegistry() = default;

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

std::shared_ptr<DirectMusicLoader> MusicRoot::DirectMusicLoaderCreate() { return std::make_shared<MusicLoader>(); }

std::shared_ptr<DirectMusicPerformance> MusicRoot::DirectMusicPerformanceCreate() {
  return std::make_shared<MusicPerformance>(host_, channels_);
}

std::int32_t MusicRoot::CreateEvent(DirectXEvent* receiver) {
  if (receiver == nullptr) {
    throw Error(kErrObjectNotSet, "Variabile oggetto non impostata.");
  }
  if (!channels_->notifier) {
    channels_->notifier = std::make_unique<Notifier>();
  }
  return channels_->notifier->Open(receiver)->Id();
}

std::shared_ptr<DirectX7> CreateDirectX7() { return std::make_shared<MusicRoot>(SynthHost::Shared()); }

std::shared_ptr<DirectX7> CreateDirectX7(std::shared_ptr<SynthHost> host) {
  return std::make_shared<MusicRoot>(std::move(host));
}

}  // namespace tw
